// The editor used as a user uses it: real pointer and key input made by the
// X server's XTest extension, the notes the processor then emits, and the
// pixels the server shows in the child window compared with where the
// blocks' hit tests find things.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "chords/ChordVoicing.h"
#include "support/EditorFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"
#include "support/RecordingComponentHandler.h"
#include "support/StateStreams.h"
#include "vst3/gui/IPlugViewContentScaleSupport.h"

// X11 after SFML (through the view's header).
#include <X11/keysym.h>

#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::Ref;

constexpr std::uint32_t kCyan = 0x00FFFF;

struct PlayedNote {
    int pitch;
    float velocity;
};

// The note-ons of a block, as (pitch, velocity); fails on anything else.
std::vector<PlayedNote> noteOns(const std::vector<Vst::Event>& events) {
    std::vector<PlayedNote> out;
    for (const Vst::Event& e : events) {
        EXPECT_EQ(e.type, Vst::Event::kNoteOnEvent);
        if (e.type == Vst::Event::kNoteOnEvent) out.push_back({e.noteOn.pitch, e.noteOn.velocity});
    }
    return out;
}

class EditorInputTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
    }
    // Attaches the view and waits for its first frames.
    LinuxX11TimerView* open(IPlugView* view) {
        EXPECT_TRUE(window->attach(view));
        EXPECT_TRUE(runFrames(2));
        return viewObject(view);
    }
    // Presses and releases a key on the focused child, then lets the view
    // take it in.
    void tapKey(KeySym key) {
        input.tap(key);
        loop->runFor(40ms);
    }
    // The pixel of the middle of saved chord button `index`, by the bar's geometry.
    static sf::Vector2i buttonMiddle(int index, int height) {
        return {static_cast<int>(SavedChordBar::kButtonStride) * index + 37,
                height - static_cast<int>(SavedChordBar::kRowAboveBottom) + 25};
    }

    host::XTestInput input;
};

TEST_F(EditorInputTest, MiddleClickSavesAChordThatItsButtonReplays) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr) << "no chord box on screen";
    std::vector<int> pitches;
    for (const MidiNote& n :
         buildChordNotes(context().getVoicingSettings(), spot.noteBlock->getDegreeIndex(),
                         spot.noteBlock->getInversion(), spot.chordBox().stackEntry(), context().getConfig()))
        pitches.push_back(n.pitch);

    // A middle click saves the chord and sends nothing.
    SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    input.moveTo(child, spot.pixel.x, spot.pixel.y);
    input.click(2);
    ASSERT_TRUE(loop->runUntil([&] { return bar.getButtons().size() == 1; }, 2s)) << "no saved chord button";
    ASSERT_EQ(context().getChoices().state().savedChords.size(), 1u);
    const std::vector<MidiNote> saved = context().getChoices().state().savedChords[0].notes;
    std::vector<int> savedPitches;
    for (const MidiNote& n : saved) savedPitches.push_back(n.pitch);
    EXPECT_EQ(savedPitches, pitches);
    block.process(*instance->processor(), 128);
    EXPECT_TRUE(noteEvents(block.output().all()).empty());

    // A left click on the button plays exactly what was saved.
    const sf::Vector2i button = buttonMiddle(0, 768);
    ASSERT_EQ(bar.buttonAt(*object->drawingTarget(), button), 0);
    IMidiMessenger* messenger = context().getMidiMessenger();
    input.moveTo(child, button.x, button.y);
    input.pressButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return messenger->isPlaying(); }, 2s)) << "the button did not play";
    block.process(*instance->processor(), 128);
    const std::vector<PlayedNote> played = noteOns(block.output().all());
    ASSERT_EQ(played.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(played[i].pitch, saved[i].pitch) << i;
        EXPECT_FLOAT_EQ(played[i].velocity, saved[i].velocity / 127.0f) << i;
    }
    input.releaseButton(1);
    EXPECT_TRUE(loop->runUntil([&] { return !messenger->isPlaying(); }, 2s));
    window->remove();
}

// A gesture on the camera and where a pixel of the grid then lies: panning
// moves it with the pointer, zooming scales it about the pointer.
struct CameraGesture {
    const char* name;
    sf::Vector2i pointer;  // where the gesture starts
    sf::Vector2i drag;     // right-button drag by this many pixels
    int wheel;             // notches: > 0 away from the user (zoom in)
    sf::Vector2f moved(sf::Vector2f pixel) const {
        if (wheel == 0) return pixel + sf::Vector2f(drag);
        const float scale = std::pow(1.1f, static_cast<float>(wheel));
        return sf::Vector2f(pointer) + (pixel - sf::Vector2f(pointer)) * scale;
    }
};
std::ostream& operator<<(std::ostream& os, const CameraGesture& g) { return os << g.name; }

class CameraGestureTest : public EditorInputTest, public ::testing::WithParamInterface<CameraGesture> {};

TEST_P(CameraGestureTest, MovesTheGridButNotTheStatusTextsOrTheBar) {
    const CameraGesture& gesture = GetParam();
    context().getChoices().addSavedChord("Cmaj:0", {});
    // The grid where it starts without the fit: its origin in the window's
    // middle, clear of the status texts, which zooming in then does not reach.
    context().getChoices().setCamera({0.0f, 0.0f, 1.0f, false});
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    sf::RenderTarget& target = *object->drawingTarget();
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    const MainNoteBlock& first = *scale.noteBlocks()[0];
    const sf::Color fill = first.getComponents().chordBoxes[4]->getComponents().boxRect.getFillColor();
    const sf::Vector2f world = worldOf(scale, first, 4, {40, 40});

    input.moveTo(child, 20, 384);  // over nothing
    const WindowImage before = settledImage(object);
    const sf::Vector2f pixelBefore(target.mapCoordsToPixel(world, camera().view));
    const float zoomBefore = camera().zoom;

    input.moveTo(child, gesture.pointer.x, gesture.pointer.y);
    if (gesture.wheel == 0) {
        input.pressButton(3);
        for (int step = 1; step <= 5; ++step)
            input.moveTo(child, gesture.pointer.x + gesture.drag.x * step / 5,
                         gesture.pointer.y + gesture.drag.y * step / 5);
        input.releaseButton(3);
    }
    for (int notch = 0; notch < std::abs(gesture.wheel); ++notch) input.click(gesture.wheel > 0 ? 4 : 5);
    const float zoomAfter = zoomBefore * std::pow(1.1f, static_cast<float>(-gesture.wheel));
    ASSERT_TRUE(loop->runUntil(
        [&] {
            const sf::Vector2f now(target.mapCoordsToPixel(world, camera().view));
            return std::abs(camera().zoom - zoomAfter) < 1e-3f && !camera().dragging && now != pixelBefore;
        },
        2s))
        << "the gesture did not reach the view";
    input.moveTo(child, 20, 384);
    const WindowImage after = settledImage(object);

    // The grid moved as the gesture says, drawn where its hit test now finds it.
    const sf::Vector2i expected(gesture.moved(pixelBefore));
    const sf::Vector2i now = target.mapCoordsToPixel(world, camera().view);
    EXPECT_LE(std::abs(now.x - expected.x), 1) << now.x << " " << expected.x;
    EXPECT_LE(std::abs(now.y - expected.y), 1) << now.y << " " << expected.y;
    EXPECT_EQ(first.chordBoxAt(target, now, scale.getTransform()), 4);
    EXPECT_TRUE(closeColours(after.at(now.x, now.y), overClearColour(fill))) << std::hex << after.at(now.x, now.y);
    EXPECT_FALSE(after.sameIn(before, 300, 0, 1280, 700)) << "the grid's pixels did not change";

    // The status texts and the bar's button stay, pixel for pixel.
    EXPECT_TRUE(after.sameIn(before, 0, 0, 300, 230)) << "the status texts moved";
    EXPECT_TRUE(after.sameIn(before, 0, 768 - 56, 80, 768)) << "the bar moved";
    EXPECT_EQ(bar.buttonAt(target, buttonMiddle(0, 768)), 0);
    window->remove();
}

INSTANTIATE_TEST_SUITE_P(Gestures, CameraGestureTest,
                         ::testing::Values(CameraGesture{"Pan", {500, 300}, {120, 60}, 0},
                                           CameraGesture{"ZoomOut", {200, 600}, {0, 0}, -3},
                                           CameraGesture{"ZoomIn", {700, 420}, {0, 0}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two editors of one instance, side by side at different content scales:
// each pans its own grid, the other's pixels stay as they were, and the
// choices keep the camera of the one that panned last, which a new editor shows.
TEST_F(EditorInputTest, TwoEditorsPanAndScaleApart) {
    std::unique_ptr<host::HostWindow> secondWindow = openWindow();
    ASSERT_TRUE(secondWindow);
    Ref<IPlugView> first = createView();
    Ref<IPlugView> second = createView();
    auto scaling = host::queryRef<IPlugViewContentScaleSupport>(second.get());
    ASSERT_TRUE(scaling);
    ASSERT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
    ViewRect firstSize{0, 0, 900, 520}, secondSize{0, 0, 960, 540};
    ASSERT_EQ(first->onSize(&firstSize), kResultOk);
    ASSERT_EQ(second->onSize(&secondSize), kResultOk);
    LinuxX11TimerView* a = open(first.get());
    ASSERT_TRUE(secondWindow->attach(second.get()));
    LinuxX11TimerView* b = viewObject(second.get());
    // Apart on the screen, so that neither covers the other's pixels.
    XMoveWindow(secondWindow->display(), secondWindow->window(), 940, 530);
    XSync(secondWindow->display(), False);
    ASSERT_TRUE(runFrames(3));
    auto cameraOf = [](LinuxX11TimerView* view) -> CameraState& {
        return view->sceneDriver().editorView().getCameraState();
    };
    auto image = [&](LinuxX11TimerView* view) {
        input.moveTo(window->window(), 890, 510);  // over neither grid
        return settledImage(view);
    };

    // Both open at once, each at its own scale.
    EXPECT_EQ(a->sceneDriver().editorView().getFrameStats().contentScale, 1.0f);
    EXPECT_EQ(b->sceneDriver().editorView().getFrameStats().contentScale, 1.5f);
    EXPECT_EQ(sceneOf(first.get())->scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getCharacterSize(), 14u);
    EXPECT_EQ(sceneOf(second.get())->scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getCharacterSize(), 21u);
    EXPECT_EQ(a->drawingTarget()->getSize(), sf::Vector2u(900, 520));
    EXPECT_EQ(b->drawingTarget()->getSize(), sf::Vector2u(960, 540));

    // A right drag in one editor pans it alone.
    auto pan = [&](LinuxX11TimerView* view, sf::Vector2i from, sf::Vector2i by) {
        const sf::Vector2f centre = cameraOf(view).view.getCenter();
        input.moveTo(view->childWindow(), from.x, from.y);
        input.pressButton(3);
        for (int step = 1; step <= 4; ++step)
            input.moveTo(view->childWindow(), from.x + by.x * step / 4, from.y + by.y * step / 4);
        input.releaseButton(3);
        return loop->runUntil([&] { return !cameraOf(view).dragging && cameraOf(view).view.getCenter() != centre; },
                              2s);
    };
    for (auto [moved, still] : {std::pair{a, b}, std::pair{b, a}}) {
        SCOPED_TRACE(moved == a ? "the first pans" : "the second pans");
        const WindowImage movedBefore = image(moved);
        const WindowImage stillBefore = image(still);
        const CameraState stillCamera = cameraOf(still);
        ASSERT_TRUE(pan(moved, {450, 260}, {120, 60}));
        const WindowImage movedAfter = image(moved);
        const WindowImage stillAfter = image(still);
        EXPECT_FALSE(movedAfter.sameIn(movedBefore, 300, 0, movedAfter.width, movedAfter.height - 100));
        ASSERT_EQ(stillAfter.width, stillBefore.width);
        EXPECT_TRUE(stillAfter.sameIn(stillBefore, 0, 0, stillAfter.width, stillAfter.height))
            << "the other editor's pixels changed";
        EXPECT_EQ(cameraOf(still).view.getCenter(), stillCamera.view.getCenter());
        EXPECT_EQ(cameraOf(still).zoom, stillCamera.zoom);
        EXPECT_EQ(cameraOf(still).followsFit, stillCamera.followsFit);
        // The choices hold the camera of the editor that changed it last.
        const CameraChoice& chosen = context().getChoices().state().camera;
        EXPECT_FALSE(chosen.fitted);
        EXPECT_EQ(sf::Vector2f(chosen.x, chosen.y), cameraOf(moved).view.getCenter());
        EXPECT_FLOAT_EQ(chosen.zoom, cameraOf(moved).zoom * (moved == a ? 1.0f : 1.5f));
    }
    EXPECT_TRUE(cameraOf(a).view.getCenter() != cameraOf(b).view.getCenter());
    const sf::Vector2f last = cameraOf(b).view.getCenter();
    const float lastZoom = cameraOf(b).zoom * 1.5f;
    window->remove();
    secondWindow->remove();
    first.reset();
    second.reset();

    // A new editor shows the camera the second left, at its own scale 1.
    Ref<IPlugView> reopened = createView();
    open(reopened.get());
    EXPECT_EQ(camera().view.getCenter(), last);
    EXPECT_FLOAT_EQ(camera().zoom, lastZoom);
    EXPECT_FALSE(camera().followsFit);
    window->remove();
}

TEST_F(EditorInputTest, ReleasingCCyclesTheFourScales) {
    Ref<IPlugView> view = createView();
    open(view.get());
    auto statusName = [&] {
        return sceneOf(view.get())->scaleBlock()->statusText(ScaleBlock::kScaleNameRow).getString().toAnsiString();
    };
    std::vector<std::string> names{context().getConfig().scaleName};
    EXPECT_EQ(statusName(), "C " + names.back() + " [c]");
    for (int press = 1; press <= 4; ++press) {
        const std::uint32_t revision = context().getConfig().revision;
        tapKey(XK_c);
        ASSERT_TRUE(loop->runUntil([&] { return context().getConfig().revision != revision; }, 2s))
            << "press " << press << " did not switch the scale";
        runFrames(1);
        names.push_back(context().getConfig().scaleName);
        EXPECT_EQ(statusName(), "C " + names.back() + " [c]") << press;
        EXPECT_EQ(context().getConfig().scaleIndex, press % 4);
    }
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end() - 1).size(), 4u);
    EXPECT_EQ(names.back(), names.front());
    window->remove();
}

class ResizedEditorTest : public EditorInputTest, public ::testing::WithParamInterface<Size> {};

TEST_P(ResizedEditorTest, HitTestsAndDrawingAgree) {
    const Size size = GetParam();
    context().getChoices().addSavedChord("Cmaj:0", {});
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    window->resize(size.width, size.height);  // the host tells the view through onSize
    ASSERT_TRUE(childBecomes(object, size));
    sf::RenderTarget& target = *object->drawingTarget();
    input.moveTo(object->childWindow(), 20, size.height / 2);  // over nothing
    const WindowImage image = settledImage(object);
    ASSERT_EQ((Size{image.width, image.height}), size);

    // Every chord box on screen, clear of the status texts and the bar,
    // shows its own fill where its note block's hit test finds it.
    const sf::IntRect grid(0, 0, size.width, size.height - 60);
    const sf::IntRect status(0, 0, 300, 230);
    const ConfigData& config = context().getConfig();
    int checked = 0, major = 0;
    for (const sf::Vector2f local : {sf::Vector2f(44, 44), sf::Vector2f(6, 44)}) {
        for (const ChordBoxSpot& spot : chordBoxesOnScreen(view.get(), local, grid)) {
            if (status.contains(spot.pixel)) continue;
            const sf::Color fill = spot.chordBox().getComponents().boxRect.getFillColor();
            EXPECT_TRUE(closeColours(image.at(spot.pixel.x, spot.pixel.y), overClearColour(fill)))
                << "box " << spot.box << " of degree " << int(spot.noteBlock->getDegreeIndex()) << " at "
                << spot.pixel.x << "," << spot.pixel.y << ": " << std::hex << image.at(spot.pixel.x, spot.pixel.y);
            ++checked;
            if (config.chordGroups[spot.chordBox().getLayer()].name == "major") {
                EXPECT_EQ(fill, sf::Color(0x80EAFFDF));
                EXPECT_TRUE(closeColours(image.at(spot.pixel.x, spot.pixel.y), 0x74D1E3));  // over (32, 32, 32)
                ++major;
            }
        }
    }
    EXPECT_GE(checked, 20);
    EXPECT_GT(major, 0);

    // The bar sits at the new bottom edge, drawn and hit there.
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    ASSERT_EQ(bar.getButtons().size(), 1u);
    EXPECT_EQ(bar.getButtons()[0]->rect.getPosition().y, static_cast<float>(size.height) - 51.0f);
    EXPECT_EQ(bar.buttonAt(target, buttonMiddle(0, size.height)), 0);
    bool outline = false;
    for (int y = size.height - 53; y <= size.height - 50; ++y) outline |= image.at(37, y) == kCyan;
    EXPECT_TRUE(outline) << "no cyan top edge above " << size.height - 51;
    window->remove();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedEditorTest, ::testing::Values(Size{1280, 768}, Size{900, 600}, Size{1600, 500}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// K turns keys into chords; a click on a chord box chooses what its block's
// key then plays: the same pitches the click played.
TEST_F(EditorInputTest, KAndAClickChooseWhatAKeyPlays) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const ChoiceModel& choices = context().getChoices();
    tapKey(XK_k);
    ASSERT_TRUE(loop->runUntil([&] { return choices.state().keyboardMode == 1; }, 2s)) << "K did nothing";

    const sf::Vector2u size = object->drawingTarget()->getSize();
    ChordBoxSpot spot;
    for (const ChordBoxSpot& s : chordBoxesOnScreen(view.get(), {25, 25}, {0, 0, int(size.x), int(size.y) - 120}))
        if (s.box == 2) spot = s;
    ASSERT_NE(spot.noteBlock, nullptr) << "no chord box 2 on screen";
    const std::size_t degree = spot.noteBlock->getDegreeIndex();
    IMidiMessenger* messenger = context().getMidiMessenger();
    input.moveTo(child, spot.pixel.x, spot.pixel.y);
    input.pressButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return messenger->isPlaying(); }, 2s)) << "the click played nothing";
    block.process(*instance->processor(), 128);
    std::vector<int> clicked;
    for (const PlayedNote& n : noteOns(block.output().all())) clicked.push_back(n.pitch);
    input.releaseButton(1);
    ASSERT_TRUE(loop->runUntil([&] { return !messenger->isPlaying(); }, 2s));
    block.process(*instance->processor(), 128);
    EXPECT_EQ(choices.block(degree).chordBox, 2);

    Vst::Event key = keyEvent(true, 60 + static_cast<int>(degree), 0);
    block.input().addEvent(key);
    block.process(*instance->processor(), 128);
    std::vector<int> keyed;
    for (const PlayedNote& n : noteOns(block.output().all())) keyed.push_back(n.pitch);
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(keyed, clicked);
    window->remove();
}

TEST_F(EditorInputTest, ReopeningKeepsWhatTheUserSet) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    // Zoom out, pan, the next scale, transpose up twice, octave up, and a saved chord.
    const float fitted = camera().zoom;
    input.moveTo(child, 640, 384);
    for (int notch = 0; notch < 3; ++notch) input.click(5);
    input.moveTo(child, 600, 400);
    input.pressButton(3);
    input.moveTo(child, 650, 420);
    input.releaseButton(3);
    ASSERT_TRUE(loop->runUntil([&] { return camera().zoom > 1.3f * fitted && !camera().dragging; }, 2s));
    for (KeySym key : {XK_c, XK_t, XK_t, XK_u, XK_u, XK_y, XK_p, XK_w}) tapKey(key);
    ASSERT_TRUE(loop->runUntil([&] { return context().getVoicingSettings().octave != 0; }, 2s));
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr);
    input.moveTo(child, spot.pixel.x, spot.pixel.y);
    input.click(2);
    ASSERT_TRUE(loop->runUntil([&] { return context().getChoices().state().savedChords.size() == 1; }, 2s));
    // The block under the pointer: the next chord group twice, the next inversion three times.
    const std::uint8_t degree = spot.noteBlock->getDegreeIndex();
    const auto groups = static_cast<int>(context().getConfig().chordGroups.size());
    const int group = (spot.noteBlock->getLayer() + 2) % groups;
    for (KeySym key : {XK_l, XK_l, XK_i, XK_i, XK_i}) tapKey(key);
    ASSERT_TRUE(loop->runUntil([&] { return context().getChoices().block(degree).inversion == 3; }, 2s));
    EXPECT_EQ(context().getChoices().block(degree).group, group);
    runFrames(2);

    const float zoom = camera().zoom;
    const sf::Vector2f centre = camera().view.getCenter();
    const std::string scaleName = context().getConfig().scaleName;
    const VoicingSettings settings = context().getVoicingSettings();
    const std::string saved = context().getChoices().state().savedChords[0].label;
    EXPECT_NEAR(zoom, 1.331f * fitted, 1e-3f);
    EXPECT_FALSE(camera().followsFit);
    EXPECT_FALSE(context().getChoices().state().camera.fitted);
    EXPECT_EQ(context().getConfig().scaleIndex, 1);
    EXPECT_EQ(settings.transpose, 2);
    EXPECT_EQ(settings.octave, 1);
    const ChoiceState& chosen = context().getChoices().state();
    EXPECT_EQ(chosen.strumMs, 10);
    EXPECT_EQ(chosen.strumDirection, 1);
    EXPECT_EQ(chosen.humanizeMs, 5);
    window->remove();
    view.reset();

    view = createView();
    object = open(view.get());
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    EXPECT_FLOAT_EQ(camera().zoom, zoom);
    EXPECT_EQ(camera().view.getCenter(), centre);
    EXPECT_NEAR(camera().view.getSize().x, 1280.0f * zoom, 1e-2f);
    EXPECT_NEAR(camera().view.getSize().y, 768.0f * zoom, 1e-2f);
    EXPECT_EQ(context().getConfig().scaleName, scaleName);
    EXPECT_EQ(scale.statusText(ScaleBlock::kScaleNameRow).getString().toAnsiString(), "D " + scaleName + " [c]")
        << "transposed twice";
    EXPECT_EQ(context().getVoicingSettings().transpose, 2);
    EXPECT_EQ(scale.statusText(ScaleBlock::kTransposeRow).getString().toAnsiString(), "2: transpose [tg]");
    EXPECT_EQ(context().getVoicingSettings().octave, settings.octave);
    EXPECT_EQ(scale.statusText(ScaleBlock::kStrumRow).getString().toAnsiString(), "10 down: strum [yuj]");
    EXPECT_EQ(scale.statusText(ScaleBlock::kHumanizeRow).getString().toAnsiString(), "5: humanize [po]");
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    ASSERT_EQ(bar.getButtons().size(), 1u);
    EXPECT_EQ(bar.getButtons()[0]->caption.getString().toAnsiString(), saved);
    // The new editor's block shows the group and the inversion chosen in the old one.
    const MainNoteBlock& block = *scale.noteBlocks()[degree];
    EXPECT_EQ(block.getComponents().layerBox->getComponents().valueText.getString().toAnsiString(),
              std::to_string(group));
    EXPECT_EQ(block.getComponents().inversionBox->getComponents().valueText.getString().toAnsiString(), "3");
    for (const auto& box : block.getComponents().chordBoxes) EXPECT_EQ(box->getLayer(), group);
    window->remove();
}

// A project loaded into a plug-in whose editor is open: the host restores
// both states in its order, and the editor's next frame shows them.
TEST_F(EditorInputTest, AStateRestoredWhileTheEditorIsOpenShowsFromTheNextFrame) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const ChordBoxSpot spot = highestChordBox(view.get());
    ASSERT_NE(spot.noteBlock, nullptr);
    const std::uint8_t degree = spot.noteBlock->getDegreeIndex();
    const ConfigData& config = context().getConfig();
    const auto fillOf = [&](std::size_t group) {
        return overClearColour(config.groupStyles.at(config.chordGroups.at(group).name).backgroundColor);
    };
    const std::uint8_t shown = spot.noteBlock->getLayer();
    WindowImage before = settledImage(object);
    ASSERT_TRUE(closeColours(before.at(spot.pixel.x, spot.pixel.y), fillOf(shown)));

    // The saved project: the same scale and camera, that block on a group of
    // another colour, inversion 5, transpose 4 and a saved chord.
    std::uint8_t other = 0;
    while (other < config.chordGroups.size() && fillOf(other) == fillOf(shown)) ++other;
    ASSERT_LT(other, config.chordGroups.size());
    ChoiceState project = context().getChoices().state();
    project.blocks[degree].group = other;
    project.blocks[degree].inversion = 5;
    project.transpose = 4;
    project.savedChords.push_back({"from the project", {note(50), note(57)}});
    const Bytes bytes = encodeState(project);
    for (StateEntry entry :
         {StateEntry::kComponentSetState, StateEntry::kControllerSetComponentState, StateEntry::kControllerSetState})
        ASSERT_EQ(restore(*instance->component(), *instance->controller(), entry, bytes), kResultOk);

    ASSERT_TRUE(runFrames(1));
    loop->runFor(30ms);
    const WindowImage after = readWindow(window->display(), object->childWindow());
    EXPECT_TRUE(closeColours(after.at(spot.pixel.x, spot.pixel.y), fillOf(other)))
        << std::hex << after.at(spot.pixel.x, spot.pixel.y) << " where " << fillOf(other) << " was chosen";
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    EXPECT_EQ(scale.statusText(ScaleBlock::kTransposeRow).getString().toAnsiString(), "4: transpose [tg]");
    const MainNoteBlock& block = *scale.noteBlocks()[degree];
    EXPECT_EQ(block.getComponents().inversionBox->getComponents().valueText.getString().toAnsiString(), "5");
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    ASSERT_EQ(bar.getButtons().size(), 1u);
    // The caption breaks between the label's words where it is too wide for one line.
    std::string caption = bar.getButtons()[0]->caption.getString().toAnsiString();
    std::replace(caption.begin(), caption.end(), '\n', ' ');
    EXPECT_EQ(caption, "from the project");
    EXPECT_EQ(savedState(*instance->component()), bytes);
    window->remove();
}

// The editor and the host's parameters: a key the user presses goes to the
// host as an edit of its parameter, another change as a dirty mark, and a
// value the host sets shows from the next frame.
TEST_F(EditorInputTest, TheEditorsKeysEditTheHostsParametersAndTheHostsValuesShow) {
    using Call = RecordingComponentHandler::Call;
    auto handler = Ref<RecordingComponentHandler>::adopt(new RecordingComponentHandler);
    ASSERT_EQ(instance->controller()->setComponentHandler(handler.get()), kResultTrue);
    Ref<IPlugView> view = createView();
    open(view.get());
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    auto row = [&](ScaleBlock::StatusRow r) { return scale.statusText(r).getString().toAnsiString(); };

    tapKey(XK_t);
    ASSERT_TRUE(loop->runUntil([&] { return !handler->calls.empty(); }, 2s)) << "T reached no handler";
    EXPECT_EQ(handler->calls, (std::vector<Call>{{"begin", 2}, {"perform", 2, 1.0 / 11}, {"end", 2}}));
    handler->calls.clear();
    tapKey(XK_r);  // the arrangement's order: no parameter
    ASSERT_TRUE(loop->runUntil([&] { return !handler->calls.empty(); }, 2s)) << "R reached no handler";
    EXPECT_EQ(handler->calls, (std::vector<Call>{{"dirty", 0, 1.0}}));

    handler->calls.clear();
    ASSERT_EQ(instance->controller()->setParamNormalized(3, 7.0 / 10), kResultTrue);  // octave +2
    ASSERT_TRUE(runFrames(1));
    EXPECT_EQ(row(ScaleBlock::kOctaveRow), "2: octave [ws]");
    EXPECT_EQ(row(ScaleBlock::kTransposeRow), "1: transpose [tg]");
    EXPECT_TRUE(handler->calls.empty());
    window->remove();
    instance->controller()->setComponentHandler(nullptr);
}

}  // namespace
}  // namespace vl::test
