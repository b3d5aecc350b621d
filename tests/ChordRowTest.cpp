// The status column's chord row in a real editor: it names the chord that
// sounds last, from wherever it came (a chord box, the saved chord bar, a
// key on "Event In" in each keyboard mode), and keeps it after its release.
// The processor's reports reach the controller as a host hands them on.
#include <string>
#include <vector>

#include "support/EditorFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

// X11 after SFML (through the view's header).
#include "hosts/common/FirstEditorLayout.h"
#include "hosts/common/XTestInput.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::Ref;

MidiNote noteOf(int pitch, int velocity = 100) {
    MidiNote n;
    n.pitch = static_cast<std::uint8_t>(pitch);
    n.velocity = static_cast<std::uint8_t>(velocity);
    return n;
}

class ChordRowTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(input.ok()) << "no XTest on the display";
        ASSERT_TRUE(instance->startProcessing(48000.0, 512));
        view = createView();
        ASSERT_TRUE(window->attach(view.get()));
        ASSERT_TRUE(runFrames(2));
        child = viewObject(view.get())->childWindow();
    }
    void TearDown() override {
        window->remove();
        view.reset();
        EditorTest::TearDown();
    }
    // One block with the queued keys; then, as a host does after a block,
    // the last value of each output parameter goes to the controller; then
    // the editor's next frames.
    void process() {
        Vst::ProcessContext& c = block.context();
        c.state = (rolling ? Vst::ProcessContext::kPlaying : 0u) | Vst::ProcessContext::kProjectTimeMusicValid |
                  Vst::ProcessContext::kTempoValid;
        c.tempo = 120.0;
        c.projectTimeMusic = beats;
        ASSERT_EQ(block.process(*instance->processor(), 256), kResultOk);
        if (rolling) beats += 256.0 / 24000.0;  // 120 quarter notes a minute at 48 kHz
        block.input().clear();
        block.outputParameters().forEachLast(
            [&](Vst::ParamID id, Vst::ParamValue value) { instance->controller()->setParamNormalized(id, value); });
        runFrames(2);
    }
    void keys(bool on, const std::vector<int>& pitches) {
        for (int p : pitches) {
            Vst::Event e = keyEvent(on, p, 10);
            block.input().addEvent(e);
        }
        process();
    }
    void click(sf::Vector2i at) {
        input.moveTo(child, at.x, at.y);
        input.click(1);
        loop->runFor(40ms);
        process();
    }
    std::string row() {
        return sceneOf(view.get())->scaleBlock()->statusText(ScaleBlock::kLastChordRow).getString().toAnsiString();
    }
    std::string nameLine() {
        const std::string text = row();
        return text.substr(0, text.find('\n'));
    }
    // The row's lines after the name: one a note, as "name+octave:velocity".
    // The names of noteLines, without their velocities.
    std::vector<std::string> noteNames() {
        std::vector<std::string> names = noteLines();
        for (std::string& n : names) n = n.substr(0, n.find(':'));
        return names;
    }
    std::vector<std::string> noteLines() {
        std::vector<std::string> out;
        std::string text = row();
        std::size_t at = text.find('\n');
        while (at != std::string::npos) {
            const std::size_t next = text.find('\n', at + 1);
            std::string line = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            std::string compact;
            for (char c : line)
                if (c != '\t' && c != ' ') compact += c;
            out.push_back(compact);
            at = next;
        }
        return out;
    }

    host::XTestInput input;
    host::ProcessBlock block;
    bool rolling = false;  // the host's transport
    double beats = 0.0;    // where it is, in quarter notes
    Ref<IPlugView> view;
    unsigned long child = 0;
};

TEST_F(ChordRowTest, NamesAChordBoxAndASavedChordAfterTheirRelease) {
    EXPECT_EQ(row(), "") << "nothing played yet";
    // Box 0 of the tonic's block: its major triad.
    click(host::firstEditorChordBoxPixel(1280, 768, 0, 0));
    EXPECT_EQ(nameLine(), "chord: C");
    EXPECT_EQ(noteLines().size(), 3u);

    context().getChoices().addSavedChord("first inversion", {noteOf(57, 90), noteOf(65, 80), noteOf(72, 70)});
    runFrames(2);
    click({37, 768 - static_cast<int>(SavedChordBar::kRowAboveBottom) + 25});
    EXPECT_EQ(row(), "chord: F/A\n\t A3 \t:90\n\t F4 \t:80\n\t C5 \t:70") << "after its release";
}

TEST_F(ChordRowTest, NamesTheChordOfAKeyInChordsAndSavedMode) {
    context().getChoices().addSavedChord("Bb/D", {noteOf(62), noteOf(65), noteOf(70)});
    ASSERT_TRUE(context().getChoices().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    // D: the block of the second degree, on its minor group.
    keys(true, {62});
    EXPECT_EQ(nameLine(), "chord: Dm");
    keys(false, {62});
    EXPECT_EQ(nameLine(), "chord: Dm") << "after its release";
    // A key without a saved chord plays nothing new.
    ASSERT_TRUE(context().getChoices().setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::saved)));
    keys(true, {49});  // a black key: no saved chord
    keys(false, {49});
    EXPECT_EQ(nameLine(), "chord: Dm");
    keys(true, {48});  // C3: the first saved chord
    EXPECT_EQ(nameLine(), "chord: Bb/D");
    keys(false, {48});
    EXPECT_EQ(nameLine(), "chord: Bb/D") << "after its release";
    // The same key again after a chord from elsewhere shows it again.
    click(host::firstEditorChordBoxPixel(1280, 768, 0, 0));
    ASSERT_EQ(nameLine(), "chord: C");
    keys(true, {48});
    keys(false, {48});
    EXPECT_EQ(nameLine(), "chord: Bb/D");
}

TEST_F(ChordRowTest, NamesTheKeysHeldWithTheModeOff) {
    struct HeldCase {
        std::vector<int> keys;  // pressed in this order
        std::string name;
        std::vector<std::string> notes;  // lowest first
    };
    const HeldCase cases[] = {
        {{60, 64, 67}, "chord: C", {"C4:100", "E4:100", "G4:100"}},
        {{72, 64, 67}, "chord: C/E", {"E4:100", "G4:100", "C5:100"}},
        {{67, 72, 76}, "chord: C/G", {"G4:100", "C5:100", "E5:100"}},
        {{62, 65, 69, 72}, "chord: Dm7", {"D4:100", "F4:100", "A4:100", "C5:100"}},
        {{67, 74}, "chord: G5", {"G4:100", "D5:100"}},
        {{60, 61, 62}, "chord: ", {"C4:100", "*Db4:100", "D4:100"}},  // no chord: the notes alone
    };
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        keys(true, c.keys);
        EXPECT_EQ(nameLine(), c.name);
        EXPECT_EQ(noteLines(), c.notes);
        keys(false, c.keys);
        EXPECT_EQ(nameLine(), c.name) << "after their release";
    }
    // One key held is no chord: the last one stays.
    keys(true, {50});
    EXPECT_EQ(nameLine(), "chord: ");
    EXPECT_EQ(noteLines().size(), 3u);
    keys(false, {50});
}

// Follow mode: each saved chord as the progression reaches it, and the last
// one still after the transport stops.
TEST_F(ChordRowTest, NamesTheProgressionsChordAndKeepsItAfterTheStop) {
    ChoiceModel& model = context().getChoices();
    ASSERT_TRUE(model.addSavedChord("one", {noteOf(62), noteOf(65), noteOf(69), noteOf(72)}));
    ASSERT_TRUE(model.addSavedChord("two", {noteOf(55), noteOf(59), noteOf(62), noteOf(65)}));
    ASSERT_TRUE(model.setFollow(true));
    rolling = true;
    process();
    EXPECT_EQ(nameLine(), "chord: Dm7");
    beats = 4.0;  // the second chord's span
    process();
    EXPECT_EQ(nameLine(), "chord: G7");
    rolling = false;
    process();
    process();
    EXPECT_EQ(nameLine(), "chord: G7") << "after the progression stopped";
    EXPECT_EQ(noteLines(), (std::vector<std::string>{"G3:100", "B3:100", "D4:100", "F4:100"}));
}

// With the lead voicing the processor moves each chord near the previous
// one: the row shows the notes it started, not the chord as built.
TEST_F(ChordRowTest, NamesTheChordTheLeadPlaces) {
    ChoiceModel& model = context().getChoices();
    ASSERT_TRUE(model.setVoicing(kVoicingModeLead));
    click(host::firstEditorChordBoxPixel(1280, 768, 0, 0));
    EXPECT_EQ(noteNames(), (std::vector<std::string>{"C4", "E4", "G4"})) << "the first chord sounds as built";
    // Eb major, built Eb4 G4 Bb4, is nearest to C4 E4 G4 as Bb3 Eb4 G4.
    click(host::firstEditorChordBoxPixel(1280, 768, 3, 0));
    EXPECT_EQ(nameLine(), "chord: Eb/Bb");
    EXPECT_EQ(noteNames(), (std::vector<std::string>{"*Bb3", "*Eb4", "G4"}));
    // A key's chord in chords mode: D minor, nearest to that as A3 D4 F4.
    ASSERT_TRUE(model.setKeyboardMode(static_cast<std::uint8_t>(KeyboardMode::chords)));
    keys(true, {62});
    EXPECT_EQ(nameLine(), "chord: Dm/A");
    EXPECT_EQ(noteNames(), (std::vector<std::string>{"A3", "D4", "F4"}));
    keys(false, {62});
    // The same key again is placed again, near itself: the row still shows it.
    keys(true, {62});
    EXPECT_EQ(nameLine(), "chord: Dm/A");
    keys(false, {62});
}

}  // namespace
}  // namespace vl::test
