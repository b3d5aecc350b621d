// The grid fitted into the editor's window, on a real X server with real
// input: where it lies after opening at several sizes and in both
// arrangements, what Home, a resize, Tab and a scale switch do to a fitted
// and to a user's camera, a bar of many saved chords, the content scale and
// the sizes the view takes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "choices/StateCodec.h"
#include "chords/ChordVoicing.h"
#include "support/EditorFixture.h"
#include "support/EventMatchers.h"
#include "support/StateStreams.h"

// X11 after SFML (through the view's header).
#include <X11/keysym.h>

#include "hosts/common/FirstEditorLayout.h"
#include "hosts/common/XTestInput.h"
#include "vst3/gui/IPlugViewContentScaleSupport.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::Ref;

constexpr std::uint32_t kClear = 0x202020;

class EditorFitTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
    }
    // A view at `size` attached to the window, its first frames drawn.
    LinuxX11TimerView* open(IPlugView* view, Size size = {1280, 768}) {
        ViewRect rect{0, 0, size.width, size.height};
        view->onSize(&rect);
        EXPECT_TRUE(window->attach(view));
        EXPECT_TRUE(childBecomes(viewObject(view), size));
        EXPECT_TRUE(runFrames(3));
        return viewObject(view);
    }
    void tapKey(KeySym key) {
        input.tap(key);
        loop->runFor(40ms);
        runFrames(2);
    }
    // The grid's bounds in pixels of the window, through the camera.
    sf::FloatRect gridPixels(IPlugView* view) {
        const sf::FloatRect world = sceneOf(view)->scaleBlock()->gridBounds();
        const sf::RenderTarget& target = *viewObject(view)->drawingTarget();
        const sf::Vector2f a(target.mapCoordsToPixel({world.left, world.top}, camera().view));
        const sf::Vector2f b(
            target.mapCoordsToPixel({world.left + world.width, world.top + world.height}, camera().view));
        return {a, b - a};
    }
    // Every chord box of every note block shows its fill at a point clear
    // of its label; the middle of each note box shows the clear colour
    // through its transparent fill.
    void expectEveryNoteBlockShown(IPlugView* view, const WindowImage& image) {
        const ScaleBlock& scale = *sceneOf(view)->scaleBlock();
        const sf::RenderTarget& target = *viewObject(view)->drawingTarget();
        for (const auto& block : scale.noteBlocks()) {
            const auto& boxes = block->getComponents().chordBoxes;
            for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
                const sf::Vector2i at = target.mapCoordsToPixel(worldOf(scale, *block, i, {40, 42}), camera().view);
                ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < image.width && at.y < image.height)
                    << "box " << i << " of degree " << int(block->getDegreeIndex()) << " off the window";
                const sf::Color fill = boxes[static_cast<std::size_t>(i)]->getComponents().boxRect.getFillColor();
                EXPECT_TRUE(closeColours(image.at(at.x, at.y), overClearColour(fill)))
                    << "box " << i << " of degree " << int(block->getDegreeIndex()) << " at " << at.x << "," << at.y
                    << ": " << std::hex << image.at(at.x, at.y);
            }
            const sf::Vector2f middle = (scale.getTransform() * block->getTransform()).transformPoint(50, 25);
            const sf::Vector2i at = target.mapCoordsToPixel(middle, camera().view);
            EXPECT_EQ(image.at(at.x, at.y), kClear) << "note box of degree " << int(block->getDegreeIndex());
        }
    }
    // No pixel of the last column or row differs from the clear colour.
    static void expectEdgesClear(const WindowImage& image) {
        for (int y = 0; y < image.height; ++y) ASSERT_EQ(image.at(image.width - 1, y), kClear) << "right edge, y " << y;
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.at(x, image.height - 1), kClear) << "bottom edge, x " << x;
    }
    // The chord that box `box` of `block` plays now.
    std::vector<int> pitchesOf(const MainNoteBlock& block, int box) {
        std::vector<int> out;
        for (const MidiNote& n : buildChordNotes(
                 context().getVoicingSettings(), block.getDegreeIndex(), block.getInversion(),
                 block.getComponents().chordBoxes[static_cast<std::size_t>(box)]->stackEntry(), context().getConfig()))
            out.push_back(n.pitch);
        return out;
    }
    // A left press at `pixel` of the child, the note-ons it makes, and the release.
    std::vector<int> pitchesPlayedAt(host::ProcessBlock& block, unsigned long child, sf::Vector2i pixel) {
        IMidiMessenger* messenger = context().getMidiMessenger();
        input.moveTo(child, pixel.x, pixel.y);
        input.pressButton(1);
        std::vector<int> pitches;
        if (loop->runUntil([&] { return messenger->isPlaying(); }, 2s)) {
            block.process(*instance->processor(), 128);
            for (const NoteEvent& e : noteEvents(block.output().all()))
                if (e.on) pitches.push_back(e.pitch);
        }
        input.releaseButton(1);
        loop->runUntil([&] { return !messenger->isPlaying(); }, 2s);
        block.process(*instance->processor(), 128);
        return pitches;
    }

    host::XTestInput input;
};

struct FitCase {
    Size size;
    bool vertical;
    bool statusHidden;
};
std::ostream& operator<<(std::ostream& os, const FitCase& c) {
    return os << c.size << (c.vertical ? " vertical" : " block") << (c.statusHidden ? " no status" : "");
}

class OpenedFittedTest : public EditorFitTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(OpenedFittedTest, ShowsEveryNoteBlockClearOfTheEdgesAndTheStatusColumn) {
    const FitCase c = GetParam();
    if (c.vertical) context().getChoices().setLayoutMode(0);
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get(), c.size);
    if (c.statusHidden) tapKey(XK_h);
    ASSERT_EQ(sceneOf(view.get())->scaleBlock()->isStatusShown(), !c.statusHidden);
    EXPECT_TRUE(camera().followsFit);
    input.moveTo(object->childWindow(), c.size.width - 1, c.size.height - 1);  // over nothing: no hover
    const WindowImage image = settledImage(object);
    ASSERT_EQ((Size{image.width, image.height}), c.size);
    expectEveryNoteBlockShown(view.get(), image);
    expectEdgesClear(image);

    // Within the margin, right of the status column when it shows, and as
    // large as one of the two directions allows.
    const sf::FloatRect grid = gridPixels(view.get());
    // A row along the bottom stays for the bar, empty as it is.
    const float left = c.statusHidden ? 0.0f : ScaleBlock::kStatusColumnWidth;
    const float bottom = static_cast<float>(c.size.height) - SavedChordBar::kRowStride;
    const float margin = VSTPluginScene::kFitMargin;
    EXPECT_GE(grid.left, left + margin - 1.0f);
    EXPECT_GE(grid.top, margin - 1.0f);
    EXPECT_LE(grid.left + grid.width, static_cast<float>(c.size.width) - margin + 1.0f);
    EXPECT_LE(grid.top + grid.height, bottom - margin + 1.0f);
    const float spareX = static_cast<float>(c.size.width) - left - 2.0f * margin - grid.width;
    const float spareY = bottom - 2.0f * margin - grid.height;
    EXPECT_LE(std::min(spareX, spareY), 2.0f) << "not as large as fits: " << spareX << " " << spareY;
    // Centred in the free area along the other direction.
    EXPECT_NEAR(grid.left - left - margin, spareX / 2.0f, 1.5f);
    EXPECT_NEAR(grid.top - margin, spareY / 2.0f, 1.5f);
    window->remove();
}

std::vector<FitCase> fitCases() {
    std::vector<FitCase> cases;
    for (const Size size : {Size{1280, 768}, Size{900, 600}, Size{1600, 500}})
        for (const bool vertical : {false, true})
            for (const bool hidden : {false, true}) cases.push_back({size, vertical, hidden});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndArrangements, OpenedFittedTest, ::testing::ValuesIn(fitCases()), [](const auto& info) {
    const FitCase& c = info.param;
    return std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + (c.vertical ? "_vertical" : "_block") +
           (c.statusHidden ? "_nostatus" : "");
});

TEST_F(EditorFitTest, HomeFitsAgainAfterAPanAndAZoom) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const sf::View fitted = camera().view;
    const float fittedZoom = camera().zoom;

    input.moveTo(child, 700, 300);
    input.pressButton(3);
    input.moveTo(child, 760, 340);
    input.releaseButton(3);
    input.click(5);
    input.click(5);
    ASSERT_TRUE(loop->runUntil([&] { return !camera().followsFit && camera().zoom > fittedZoom * 1.2f; }, 2s));
    ASSERT_NE(camera().view.getCenter(), fitted.getCenter());

    tapKey(XK_Home);
    EXPECT_TRUE(camera().followsFit);
    EXPECT_FLOAT_EQ(camera().zoom, fittedZoom);
    EXPECT_NEAR(camera().view.getCenter().x, fitted.getCenter().x, 1e-3f);
    EXPECT_NEAR(camera().view.getCenter().y, fitted.getCenter().y, 1e-3f);
    EXPECT_EQ(camera().view.getSize(), fitted.getSize());
    window->remove();
}

// What a change of the window or of the grid does to a camera that follows
// the fit (it fits again) and to one the user zoomed (it keeps the zoom).
struct RefitCase {
    const char* name;
    bool userZoomed;
};

class RefitTest : public EditorFitTest, public ::testing::WithParamInterface<RefitCase> {
protected:
    void zoomIfAsked(unsigned long child) {
        if (!GetParam().userZoomed) return;
        input.moveTo(child, 640, 384);
        input.click(4);
        ASSERT_TRUE(loop->runUntil([&] { return !camera().followsFit; }, 2s));
        runFrames(2);
    }
    // After a change: a user's zoom is kept, a fitted camera fits the grid as it now is.
    void expectFollowed(IPlugView* view, float zoomBefore) {
        runFrames(3);
        EXPECT_EQ(camera().followsFit, !GetParam().userZoomed);
        if (GetParam().userZoomed) {
            EXPECT_FLOAT_EQ(camera().zoom, zoomBefore);
            return;
        }
        const sf::View now = camera().view;
        const float zoom = camera().zoom;
        sceneOf(view)->fitGrid(*viewObject(view)->drawingTarget());
        EXPECT_FLOAT_EQ(camera().zoom, zoom);
        EXPECT_NEAR(camera().view.getCenter().x, now.getCenter().x, 1e-3f);
        EXPECT_NEAR(camera().view.getCenter().y, now.getCenter().y, 1e-3f);
        const WindowImage image = settledImage(viewObject(view));
        expectEveryNoteBlockShown(view, image);
        expectEdgesClear(image);
    }
};

TEST_P(RefitTest, AResizeFollowsTheFitOrKeepsTheUsersZoom) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    zoomIfAsked(object->childWindow());
    const float zoom = camera().zoom;
    window->resize(900, 600);
    ASSERT_TRUE(childBecomes(object, {900, 600}));
    expectFollowed(view.get(), zoom);
    EXPECT_NEAR(camera().view.getSize().x, 900.0f * camera().zoom, 1e-2f);
    if (!GetParam().userZoomed) {
        EXPECT_NE(camera().zoom, zoom) << "the fit of another size";
    }
    window->remove();
}

TEST_P(RefitTest, TabAndAScaleSwitchFollowTheFitOrKeepTheUsersZoom) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    zoomIfAsked(object->childWindow());
    const float zoom = camera().zoom;
    tapKey(XK_Tab);
    ASSERT_EQ(context().getChoices().state().layoutMode, 0);
    expectFollowed(view.get(), zoom);
    if (!GetParam().userZoomed) {
        EXPECT_GT(camera().zoom, zoom) << "the column is taller than the block";
    }
    const std::uint32_t revision = context().getConfig().revision;
    tapKey(XK_c);
    ASSERT_NE(context().getConfig().revision, revision);
    expectFollowed(view.get(), zoom);
    window->remove();
}

INSTANTIATE_TEST_SUITE_P(Cameras, RefitTest,
                         ::testing::Values(RefitCase{"Fitted", false}, RefitCase{"UserZoomed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The choices hold whether the camera follows the fit, so a restored
// project shows the user's camera as it was saved, or the fitted grid.
TEST_F(EditorFitTest, ARestoredStateShowsItsCameraOrTheFit) {
    Ref<IPlugView> view = createView();
    open(view.get());
    const sf::View fitted = camera().view;
    ChoiceState state = context().getChoices().state();
    state.camera = {140.0f, -60.0f, 2.0f, false};
    ASSERT_EQ(
        restore(*instance->component(), *instance->controller(), StateEntry::kControllerSetState, encodeState(state)),
        kResultOk);
    runFrames(2);
    EXPECT_FALSE(camera().followsFit);
    EXPECT_EQ(camera().view.getCenter(), sf::Vector2f(140.0f, -60.0f));
    EXPECT_EQ(camera().view.getSize(), sf::Vector2f(2560.0f, 1536.0f));
    state.camera.fitted = true;
    ASSERT_EQ(
        restore(*instance->component(), *instance->controller(), StateEntry::kControllerSetState, encodeState(state)),
        kResultOk);
    runFrames(2);
    EXPECT_TRUE(camera().followsFit);
    EXPECT_EQ(camera().view.getCenter(), fitted.getCenter());
    EXPECT_EQ(camera().view.getSize(), fitted.getSize());
    window->remove();
}

TEST_F(EditorFitTest, FortySavedChordsAreAllShownAndPlayedByAClick) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    for (int i = 0; i < 40; ++i) {
        MidiNote a{}, b{};
        a.pitch = static_cast<std::uint8_t>(30 + i);
        b.pitch = static_cast<std::uint8_t>(80 + i);
        a.velocity = b.velocity = 100;
        context().getChoices().addSavedChord("Dbmaj7:" + std::to_string(i), {a, b});
    }
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    ASSERT_EQ(bar.getButtons().size(), 40u);
    input.moveTo(child, 1279, 0);
    const WindowImage image = settledImage(object);

    // The grid lies above the bar's rows.
    const float barTop = 768.0f - bar.height();
    const sf::FloatRect grid = gridPixels(view.get());
    EXPECT_LE(grid.top + grid.height, barTop - VSTPluginScene::kFitMargin + 1.0f);
    for (int i = 0; i < 40; ++i) {
        const SavedChordButton& button = *bar.getButtons()[static_cast<std::size_t>(i)];
        ASSERT_TRUE(button.shown) << i;
        const sf::Vector2f corner = button.rect.getPosition();
        // Inside the window, its outline drawn on its top edge.
        ASSERT_LE(corner.x + 75.0f, 1280.0f) << i;
        ASSERT_GE(corner.y, barTop) << i;
        EXPECT_EQ(image.at(static_cast<int>(corner.x) + 60, static_cast<int>(corner.y) - 1), 0x00FFFFu) << i;
        const sf::Vector2i middle(static_cast<int>(corner.x) + 37, static_cast<int>(corner.y) + 40);
        const std::vector<int> played = pitchesPlayedAt(block, child, middle);
        EXPECT_EQ(played, (std::vector<int>{30 + i, 80 + i})) << "button " << i;
    }
    window->remove();
}

// A grid panned under the status column and the saved chord bar passes
// beneath them: they stay readable on their background, and a press on the
// column plays none of the chord boxes it covers.
TEST_F(EditorFitTest, APannedGridPassesBeneathTheStatusColumnAndTheBar) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    MidiNote note{};
    note.pitch = 60;
    note.velocity = 100;
    for (int i = 0; i < 4; ++i) context().getChoices().addSavedChord("Cmaj:" + std::to_string(i), {note});
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    input.moveTo(child, 700, 300);
    input.pressButton(3);
    input.moveTo(child, 575, 350);
    input.moveTo(child, 450, 400);
    input.releaseButton(3);
    ASSERT_TRUE(loop->runUntil([&] { return !camera().followsFit; }, 2s));
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    const int barTop = 768 - static_cast<int>(bar.height());
    const sf::FloatRect grid = gridPixels(view.get());
    ASSERT_LT(grid.left, 0.0f) << "the pan moved the grid under the column";
    ASSERT_GT(grid.top + grid.height, static_cast<float>(barTop)) << "and under the bar";
    const WindowImage image = settledImage(object);

    // Right of the widest status text, the column shows its background only.
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    int textRight = 0;
    for (std::size_t r = 0; r < ScaleBlock::kStatusRowCount; ++r) {
        const sf::FloatRect b = scale.statusText(static_cast<ScaleBlock::StatusRow>(r)).getGlobalBounds();
        textRight = std::max(textRight, static_cast<int>(std::ceil(b.left + b.width)));
    }
    const int columnRight = static_cast<int>(ScaleBlock::kStatusColumnWidth);
    ASSERT_LT(textRight + 2, columnRight);
    // Above the saved chords' outlines.
    const int buttonsTop = static_cast<int>(bar.getButtons().front()->rect.getPosition().y) - 1;
    for (int y = 0; y < buttonsTop; ++y)
        for (int x = textRight + 2; x < columnRight; ++x)
            ASSERT_EQ(image.at(x, y), kClear) << "the grid shows through the column at " << x << "," << y;
    // Below its caption and left of its length, a saved chord right of the
    // column shows its background only.
    const SavedChordButton& button = *bar.getButtons().at(3);
    ASSERT_GE(button.rect.getPosition().x, ScaleBlock::kStatusColumnWidth);
    const sf::FloatRect caption = button.caption.getGlobalBounds();
    const sf::FloatRect length = button.length.getGlobalBounds();
    const sf::Vector2f corner = button.rect.getPosition();
    for (int y = static_cast<int>(std::ceil(caption.top + caption.height)) + 2; y < 766; ++y)
        for (int x = static_cast<int>(corner.x) + 2; x < static_cast<int>(length.left) - 2; ++x)
            ASSERT_EQ(image.at(x, y), kClear) << "the grid shows through the saved chord at " << x << "," << y;

    const std::vector<ChordBoxSpot> covered = chordBoxesOnScreen(view.get(), {25, 25}, {0, 0, columnRight, barTop});
    ASSERT_FALSE(covered.empty()) << "no chord box beneath the column";
    EXPECT_TRUE(pitchesPlayedAt(block, child, covered.front().pixel).empty()) << "a press on the column played";
    window->remove();
}

TEST_F(EditorFitTest, ContentScaleTwoDoublesTheEditorAndItsHitTests) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    context().getChoices().addSavedChord("Cmaj:0", {});
    Ref<IPlugView> view = createView();
    auto scaling = host::queryRef<IPlugViewContentScaleSupport>(view.get());
    ASSERT_TRUE(scaling);
    // Through the table's slot 3, as a host calls it.
    using SetFactor = tresult (*)(void*, float);
    void* raw = scaling.get();
    EXPECT_EQ((*reinterpret_cast<SetFactor**>(raw))[3](raw, 2.0f), kResultTrue);
    for (const float bad : {0.0f, -1.0f, 100.0f, std::nanf("")})
        EXPECT_EQ(scaling->setContentScaleFactor(bad), kInvalidArgument) << bad;
    ViewRect rect;
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ((Size{rect.getWidth(), rect.getHeight()}), (Size{2560, 1536}));

    ASSERT_TRUE(window->attach(view.get()));
    LinuxX11TimerView* object = viewObject(view.get());
    ASSERT_TRUE(childBecomes(object, {2560, 1536}));
    ASSERT_TRUE(runFrames(3));
    EXPECT_EQ(frameStats().contentScale, 2.0f);
    const sf::Text& name = sceneOf(view.get())->scaleBlock()->statusText(ScaleBlock::kScaleNameRow);
    EXPECT_EQ(name.getCharacterSize(), 28u) << "texts are made at the pixel size";
    EXPECT_EQ(name.getGlobalBounds().height, name.getLocalBounds().height / 2.0f);
    // The screen view is in logical units: the texts and the bar show at twice their size.
    sf::RenderTarget& target = *object->drawingTarget();
    const sf::View& screenView = frameStats().uiView;
    EXPECT_EQ(screenView.getSize(), sf::Vector2f(1280, 768));
    const sf::FloatRect nameBounds = name.getGlobalBounds();
    const sf::Vector2i corner =
        target.mapCoordsToPixel({nameBounds.left + nameBounds.width, nameBounds.top + nameBounds.height}, screenView);
    EXPECT_NEAR(corner.x, 2 * (nameBounds.left + nameBounds.width), 1.0f);
    EXPECT_NEAR(corner.y, 2 * (nameBounds.top + nameBounds.height), 1.0f);
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    EXPECT_EQ(bar.buttonAt(target, {2 * 37, 1536 - 2 * 25}), 0);
    EXPECT_EQ(bar.buttonAt(target, {2 * 37, 1536 - 2 * 60}), -1) << "above the bar's doubled row";

    // Box 0 of the first note block lies at twice where a 1280 × 768 editor
    // at scale 1 has it, and a click there plays it.
    const sf::Vector2i single = host::firstEditorChordBoxPixel(1280, 768, 0, 0);
    const sf::Vector2i doubled = host::firstEditorChordBoxPixel(2560, 1536, 0, 0, {25, 25}, 2.0f);
    EXPECT_LE(std::abs(doubled.x - 2 * single.x), 1) << doubled.x << " " << single.x;
    EXPECT_LE(std::abs(doubled.y - 2 * single.y), 1) << doubled.y << " " << single.y;
    const MainNoteBlock& first = *sceneOf(view.get())->scaleBlock()->noteBlocks()[0];
    EXPECT_EQ(first.chordBoxAt(*object->drawingTarget(), 2 * single, sf::Transform()), 0);
    EXPECT_EQ(pitchesPlayedAt(block, object->childWindow(), 2 * single), pitchesOf(first, 0));

    // Back to 1 while attached: the view asks the host's frame for its default size.
    const int requests = window->frame().resizeRequests();
    EXPECT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_EQ(window->frame().resizeRequests(), requests + 1);
    EXPECT_TRUE(childBecomes(object, {1280, 768}));
    window->remove();
}

struct ConstraintCase {
    float scale;
    ViewRect asked;
    ViewRect given;
};

TEST_F(EditorFitTest, CheckSizeConstraintKeepsTheSmallestUsableSize) {
    Ref<IPlugView> view = createView();
    auto scaling = host::queryRef<IPlugViewContentScaleSupport>(view.get());
    ASSERT_TRUE(scaling);
    EXPECT_EQ(view->canResize(), kResultTrue);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
    const ConstraintCase cases[] = {
        {1.0f, {0, 0, 1280, 768}, {0, 0, 1280, 768}},
        {1.0f, {0, 0, 100, 50}, {0, 0, 480, 320}},
        {1.0f, {10, 20, 2000, 200}, {10, 20, 2000, 340}},
        {1.0f, {0, 0, -5, 900}, {0, 0, 480, 900}},
        {1.0f, {0, 0, 40000, 70000}, {0, 0, LinuxX11TimerView::kMaxDrawingSide, LinuxX11TimerView::kMaxDrawingSide}},
        {1.0f, {INT32_MAX - 10, 0, INT32_MAX, 400}, {INT32_MAX - 480, 0, INT32_MAX, 400}},
        {2.0f, {0, 0, 700, 500}, {0, 0, 960, 640}},
        {1.5f, {5, 5, 5, 5}, {5, 5, 725, 485}},
    };
    for (const ConstraintCase& c : cases) {
        ASSERT_EQ(scaling->setContentScaleFactor(c.scale), kResultTrue);
        ViewRect rect = c.asked;
        EXPECT_EQ(view->checkSizeConstraint(&rect), kResultTrue);
        EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<int>{c.given.left, c.given.top, c.given.right, c.given.bottom}))
            << c.scale << ": " << c.asked.left << "," << c.asked.top << " " << c.asked.right << "," << c.asked.bottom;
    }
}

}  // namespace
}  // namespace vl::test
