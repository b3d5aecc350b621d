// The progression in the editor, used as a user uses it: real keys over the
// saved chord bar change the chords' lengths and order as the bar shows
// them and as the state saves them; follow mode's key and row; the saved
// chord that sounds tinted while the host's transport plays.
#include <string>
#include <vector>

#include "blocks/InterfaceColours.h"
#include "processor/ProgressionOutputs.h"
#include "support/EditorFixture.h"
#include "support/Messages.h"
#include "support/StateStreams.h"

// X11 after SFML (through the view's header).
#include <X11/keysym.h>

#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::Ref;

constexpr std::uint32_t kYellow = 0xFFFF00;

class ProgressionEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        ChoiceModel& model = context().getChoices();
        for (const auto& [label, pitch] : {std::pair{"C", 60}, std::pair{"F", 65}, std::pair{"G", 67}})
            ASSERT_TRUE(model.addSavedChord(label, {note(pitch)}));
    }
    LinuxX11TimerView* open(IPlugView* view) {
        EXPECT_TRUE(window->attach(view));
        EXPECT_TRUE(runFrames(2));
        return viewObject(view);
    }
    // The middle of button `index`, in pixels.
    static sf::Vector2i buttonMiddle(int index) {
        return {static_cast<int>(SavedChordBar::kButtonStride) * index + 37,
                768 - static_cast<int>(SavedChordBar::kRowAboveBottom) + 25};
    }
    void tapKey(KeySym key) {
        input.tap(key);
        loop->runFor(40ms);
    }
    // Each button's caption and shown length, in bar order.
    static std::string shownBar(const SavedChordBar& bar) {
        std::string out;
        for (const auto& b : bar.getButtons())
            out += b->caption.getString().toAnsiString() + b->length.getString().toAnsiString() + " ";
        return out;
    }
    // The saved chords as the model and the component's state hold them.
    std::string savedBar() {
        std::string out;
        ChoiceState saved;
        const Bytes bytes = savedState(*instance->component());
        EXPECT_TRUE(context().getChoices().decode(bytes.data(), bytes.size(), saved));
        EXPECT_EQ(saved, context().getChoices().state()) << "the processor's state is the model's";
        for (const SavedChord& c : saved.savedChords) out += c.label + std::to_string(c.beats) + " ";
        return out;
    }
    // One block at the transport's position, its output parameters handed on
    // to the controller as a host hands them.
    void play(host::ProcessBlock& block, bool playing, double& beats) {
        Vst::ProcessContext& c = block.context();
        c.state = (playing ? Vst::ProcessContext::kPlaying : 0u) | Vst::ProcessContext::kProjectTimeMusicValid |
                  Vst::ProcessContext::kTempoValid;
        c.tempo = 120.0;
        c.projectTimeMusic = beats;
        block.process(*instance->processor(), 512);
        block.outputParameters().forEachLast(
            [&](Vst::ParamID id, Vst::ParamValue value) { instance->controller()->setParamNormalized(id, value); });
        if (playing) beats += 512.0 / 24000.0;
    }

    host::XTestInput input;
};

TEST_F(ProgressionEditorTest, KeysOverASavedChordChangeItsLengthAndPlaceAsShownAndSaved) {
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    ASSERT_EQ(shownBar(bar), "C4 F4 G4 ");
    const WindowImage before = settledImage(object);

    const struct {
        int over;  // the button under the pointer
        KeySym key;
        const char* shown;
    } steps[] = {
        {1, XK_bracketright, "C4 F5 G4 "}, {1, XK_bracketright, "C4 F6 G4 "}, {1, XK_bracketleft, "C4 F5 G4 "},
        {0, XK_bracketleft, "C3 F5 G4 "},  {1, XK_period, "C3 G4 F5 "},       {2, XK_period, "C3 G4 F5 "},
        {1, XK_comma, "G4 C3 F5 "},        {0, XK_comma, "G4 C3 F5 "},
    };
    for (const auto& step : steps) {
        const sf::Vector2i at = buttonMiddle(step.over);
        input.moveTo(child, at.x, at.y);
        tapKey(step.key);
        ASSERT_TRUE(loop->runUntil([&] { return shownBar(bar) == step.shown; }, 2s))
            << "after key " << step.key << " over " << step.over << ": " << shownBar(bar);
        EXPECT_EQ(savedBar(), step.shown);
    }
    // Over no button the keys change nothing.
    input.moveTo(child, 640, 300);
    tapKey(XK_bracketright);
    tapKey(XK_period);
    runFrames(2);
    EXPECT_EQ(shownBar(bar), "G4 C3 F5 ");

    // The lengths are drawn where the bar says, in their own colour, and
    // changed pixels show the change.
    const WindowImage after = settledImage(object);
    const sf::FloatRect length = bar.getButtons()[1]->length.getGlobalBounds();
    int inked = 0;
    for (int y = static_cast<int>(length.top); y < static_cast<int>(length.top + length.height) + 1; ++y)
        for (int x = static_cast<int>(length.left); x < static_cast<int>(length.left + length.width) + 1; ++x)
            inked += closeColours(after.at(x, y), kYellow, 60) ? 1 : 0;
    EXPECT_GT(inked, 3) << "the length of the second chord is not drawn";
    EXPECT_FALSE(after.sameIn(before, 0, 768 - 52, 3 * 76, 768)) << "the bar's pixels did not change";

    // A state restored brings the lengths and the order it saved back.
    const Bytes project = savedState(*instance->controller());
    input.moveTo(child, buttonMiddle(0).x, buttonMiddle(0).y);
    tapKey(XK_bracketright);
    ASSERT_TRUE(loop->runUntil([&] { return shownBar(bar) == "G5 C3 F5 "; }, 2s)) << shownBar(bar);
    ASSERT_EQ(restore(*instance->component(), *instance->controller(), StateEntry::kControllerSetState, project),
              kResultOk);
    EXPECT_TRUE(loop->runUntil([&] { return shownBar(bar) == "G4 C3 F5 "; }, 2s)) << shownBar(bar);
    window->remove();
}

TEST_F(ProgressionEditorTest, BTogglesFollowModeAndTheSoundingChordIsTinted) {
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    host::ProcessBlock block;
    Ref<IPlugView> view = createView();
    LinuxX11TimerView* object = open(view.get());
    const unsigned long child = object->childWindow();
    const SavedChordBar& bar = *sceneOf(view.get())->savedChordBar();
    const ScaleBlock& scale = *sceneOf(view.get())->scaleBlock();
    const auto followRow = [&] { return scale.statusText(ScaleBlock::kFollowRow).getString().toAnsiString(); };
    EXPECT_EQ(followRow(), "off: follow [b]");

    input.moveTo(child, 640, 300);
    tapKey(XK_b);
    ASSERT_TRUE(loop->runUntil([&] { return context().getChoices().state().follow; }, 2s)) << "B did not reach";
    double beats = 0.0;
    play(block, false, beats);
    EXPECT_TRUE(loop->runUntil([&] { return followRow() == "stopped: follow [b]"; }, 2s)) << followRow();

    // Beat 4: the second chord sounds.
    beats = 4.0;
    play(block, true, beats);
    EXPECT_TRUE(loop->runUntil([&] { return bar.soundingIndex() == 1; }, 2s)) << bar.soundingIndex();
    EXPECT_EQ(followRow(), "playing: follow [b]");
    const WindowImage playing = settledImage(object);
    const auto inside = [&](int index) {
        const sf::Vector2f corner = bar.getButtons()[static_cast<std::size_t>(index)]->rect.getPosition();
        return sf::Vector2i{static_cast<int>(corner.x) + 40, static_cast<int>(corner.y) + 44};
    };
    const std::uint32_t tint = overClearColour(bar.getButtons()[1]->rect.getFillColor());
    EXPECT_NE(tint, overClearColour(kBackground));
    EXPECT_TRUE(closeColours(playing.at(inside(1).x, inside(1).y), tint))
        << std::hex << playing.at(inside(1).x, inside(1).y);
    for (int other : {0, 2})
        EXPECT_TRUE(closeColours(playing.at(inside(other).x, inside(other).y), overClearColour(kBackground))) << other;

    // The transport stops: nothing sounds and nothing is tinted.
    play(block, false, beats);
    EXPECT_TRUE(loop->runUntil([&] { return bar.soundingIndex() == -1; }, 2s));
    const WindowImage stopped = settledImage(object);
    EXPECT_TRUE(closeColours(stopped.at(inside(1).x, inside(1).y), overClearColour(kBackground)));
    EXPECT_EQ(followRow(), "stopped: follow [b]");
    tapKey(XK_b);
    EXPECT_TRUE(loop->runUntil([&] { return followRow() == "off: follow [b]"; }, 2s)) << followRow();
    window->remove();
}

}  // namespace
}  // namespace vl::test
