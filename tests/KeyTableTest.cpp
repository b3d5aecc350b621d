// What the keys play as the user's choices shape it: the controller builds
// the key table from its model and sends it, the processor plays it. Where a
// chord is not written out by hand, the oracle is what a click on the same
// chord box builds.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "chords/ChordVoicing.h"
#include "chords/KeyTableBuilder.h"
#include "controller/KeyChordSender.h"
#include "controller/VSTController.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"
#include "support/StateStreams.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Fixture for tests that change the controller's model and listen to the processor's output.
// `play` gives what a key really sounds, `click` gives what the chord builder makes from the same
// model state, and a test compares the two as ordered lists of pitches.
class KeyTableTest : public RunningInstanceTest {
public:
    void SetUp() override {
        RunningInstanceTest::SetUp();
        // Connected before any choice is made, since the key table travels from controller to
        // processor as a message. A fatal failure here or below keeps the test body from running,
        // so tests use `controller` without checking it.
        ASSERT_TRUE(instance->connect());
        controller = pluginObject<VSTController>(instance->controller());
        ASSERT_NE(controller, nullptr);
    }

    ChoiceModel& model() { return controller->getChoices(); }
    const ConfigData& config() { return controller->getContext().getConfig(); }

    // The pitches key `key` plays (on channel 0, velocity 100), lifted again
    // in the next block; empty when it passes through instead.
    std::vector<int> play(int key) {
        // Runs two blocks, one for the press and one for the lift. The input list is cleared after
        // each, or the same event would be played again in the next block.
        Event down = keyEvent(true, key, 0);
        block.input().addEvent(down);
        block.process(*instance->processor(), 128);
        block.input().clear();
        std::vector<int> pitches;
        // Collected before the second block runs, which puts its own events on the same output. A
        // key passing through keeps the id -1 it came with, so asking for an id of 0 or more
        // leaves only chord notes.
        for (const Event& e : block.output().all())
            if (e.type == Event::kNoteOnEvent && e.noteOn.noteId >= 0) pitches.push_back(e.noteOn.pitch);
        // Without the lift the key would stay held, and a later key sharing one of its pitches
        // would not sound that pitch again, so the next call would return too few.
        Event up = keyEvent(false, key, 0);
        block.input().addEvent(up);
        block.process(*instance->processor(), 128);
        block.input().clear();
        return pitches;
    }

    // The pitches a click on chord box `box` of block `degree` builds now,
    // each moved by `shift` semitones.
    std::vector<int> click(int degree, int box, int shift = 0) {
        // Reads the model at the time of the call, so a choice made just before counts. A group or
        // box that does not exist throws from `at`.
        const BlockChoice& b = model().block(static_cast<std::size_t>(degree));
        const ChordStackEntry& entry = config().chordGroups.at(b.group).chordStack.at(static_cast<std::size_t>(box));
        const ChoiceState& s = model().state();
        // The velocity range has no bearing on the result, as only the pitches are kept.
        VoicingSettings settings{s.octave, s.transpose, s.voicing, RandomVelocityRange(1)};
        std::vector<int> pitches;
        for (const MidiNote& n :
             buildChordNotes(settings, static_cast<std::uint8_t>(degree), b.inversion, entry, config()))
            pitches.push_back(n.pitch + shift);
        return pitches;
    }

    // Null until SetUp has run; it points at the controller of `instance`, and nothing in this
    // class releases it.
    VSTController* controller = nullptr;
};

// Hand-made chords of C major, and how the key places them.
TEST_F(KeyTableTest, InChordsModeKeysPlayTheirBlocksChordRootedOnTheKey) {
    // The modes are given as numbers in these tests: 0 lets keys pass through, 1 plays the blocks'
    // chords, 2 plays the saved chords.
    ASSERT_TRUE(model().setKeyboardMode(1));
    EXPECT_EQ(play(60), (std::vector{60, 64, 67}));
    EXPECT_EQ(play(62), (std::vector{62, 65, 69})) << "D minor";
    EXPECT_EQ(play(72), (std::vector{72, 76, 79})) << "an octave higher";
    EXPECT_EQ(play(48), (std::vector{48, 52, 55})) << "an octave lower";
    // With no transpose the block is the key modulo 12: 61 and 73 both give block 1. The click
    // roots its chord on 61, so key 73 needs 12 semitones added.
    EXPECT_EQ(play(61), click(1, 0)) << "the Db block's chord";
    EXPECT_EQ(play(73), click(1, 0, 12));
}

// A choice changed through the model, then a key and the chord it must play.
struct ChoiceCase {
    const char* name;
    // Both functions receive the fixture because the cases are built when the tests are
    // registered, before any fixture exists.
    std::function<void(KeyTableTest&)> choose;
    int key;
    // Called after the choice is made, so a `click` in it sees the changed model.
    std::function<std::vector<int>(KeyTableTest&)> expected;
    // False where the right answer is the same chord as before; there the test cannot tell a
    // choice that worked from one that did nothing by comparing with `before`.
    bool differs = true;  // the chord differs from the key's before the choice
};

class KeyChoiceTest : public KeyTableTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(KeyChoiceTest, ShapesTheKeysChord) {
    ASSERT_TRUE(model().setKeyboardMode(1));
    // `play` lifts the key again, so the second call starts with nothing held and its chord comes
    // out whole.
    const std::vector<int> before = play(GetParam().key);
    GetParam().choose(*this);
    const std::vector<int> after = play(GetParam().key);
    // Vectors compare in order, so the notes must also leave in the order in which the chord lists
    // them.
    EXPECT_EQ(after, GetParam().expected(*this));
    if (GetParam().differs) {
        EXPECT_NE(after, before) << "the choice changed nothing the key plays";
    }
}

// The block is (key - transpose) modulo 12, and a click roots block d on 60 + transpose + d. With
// transpose 2, key 60 gives 58 modulo 12 = 10, clicked at 72, hence the shift of -12; key 62 gives
// block 0, clicked at 62, hence none. Key 50 is block 2 without transpose, clicked at 62, so again
// -12. The case names become test names and must be unique, with letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    KeyTableTest, KeyChoiceTest,
    ::testing::Values(
        // Transpose 2: the tonic is D, C4 is position 10, and a click there
        // roots its chord on C5; the key roots it on C4 (the chord is a major
        // triad as before). C#4 is position 11, rooted on C#4.
        ChoiceCase{"TransposeKeepsTheRootOnTheKey", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setTranspose(2)); }, 60,
                   [](KeyTableTest& t) { return t.click(10, 0, -12); }, false},
        ChoiceCase{"TransposeOnAnotherKey", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setTranspose(2)); }, 61,
                   [](KeyTableTest& t) { return t.click(11, 0, -12); }},
        ChoiceCase{"TransposeOnTheTonic", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setTranspose(2)); }, 62,
                   [](KeyTableTest& t) { return t.click(0, 0); }},
        ChoiceCase{"OctaveSetting", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setOctave(1)); }, 60,
                   [](KeyTableTest&) {
                       // One octave up adds 12 to each of 60, 64 and 67.
                       return std::vector{72, 76, 79};
                   }},
        ChoiceCase{"Inversion", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setInversion(0, 1)); }, 60,
                   [](KeyTableTest&) {
                       // The first inversion moves the lowest note, 60, up to 72 and so to the end
                       // of the list.
                       return std::vector{64, 67, 72};
                   }},
        ChoiceCase{"VoicingDrop2", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setVoicing(3)); }, 60,
                   [](KeyTableTest&) {
                       // The middle note drops an octave, 64 to 52, but keeps its place in the
                       // list; the pitches are not sorted.
                       return std::vector{60, 52, 67};
                   }},
        ChoiceCase{"AnotherChordBox", [](KeyTableTest& t) { ASSERT_TRUE(t.model().setChordBox(0, 3)); }, 60,
                   [](KeyTableTest& t) { return t.click(0, 3); }},
        ChoiceCase{"AnotherGroup", [](KeyTableTest& t) { ASSERT_TRUE(t.model().stepGroup(2, 1)); }, 50,
                   [](KeyTableTest& t) { return t.click(2, 0, -12); }},
        // As the editor's C key switches: the configuration, then the choices.
        ChoiceCase{"AnotherScale", [](KeyTableTest& t) { ASSERT_TRUE(t.controller->getContext().selectScale(1)); }, 64,
                   [](KeyTableTest& t) { return t.click(4, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The processor picks each key's chord from the key chords by the settings
// alone: for every scale, voicing and a spread of transposes and octaves it
// plays what the model's own table would, the current scale with the
// user's blocks, every other with those a switch to it shows.
TEST(KeyChordSetTest, TheSettingsPickWhatTheModelsTableHolds) {
    VSTStateContext context;
    ChoiceModel& model = context.getChoices();
    changeEverything(model);  // scale 2, blocks changed, saved chords
    // Built after the model was changed, so that the catalog and the set below start from the
    // user's shapes and not the defaults.
    ScaleCatalog catalog(context.getConfig().documents(), model.scaleShapes());
    const KeyChordSet set =
        KeyChordSender::build(model.state(), model.scaleShapes().size(), context.getConfig(), catalog);
    KeyChordSet decoded;
    // The comparisons below use the decoded copy, so they also cover whatever encoding could lose.
    const std::vector<std::uint8_t> bytes = encodeKeyChordSet(set);
    ASSERT_TRUE(decodeKeyChordSet(bytes.data(), static_cast<std::uint32_t>(bytes.size()), decoded));
    ASSERT_TRUE(decoded == set);

    for (std::uint8_t scale = 0; scale < kScaleDocumentCount; ++scale) {
        // A fresh context for each scale: switching it shows the blocks that scale starts with,
        // untouched by the changes made to `model`.
        VSTStateContext oracle;
        ChoiceState choices = model.state();
        if (scale != choices.scale) {
            ASSERT_TRUE(oracle.selectScale(scale));
            choices.scale = scale;
            // Only the scale and its blocks come from the oracle; the rest, such as the saved
            // chords, stays the model's.
            choices.blocks = oracle.getChoices().state().blocks;
        } else {
            // For the current scale the oracle takes over the model's choices whole, since the
            // wanted table is built with the oracle's configuration.
            oracle.getChoices().replace(choices);
        }
        // One set serves every combination. It is not built again when mode, voicing, transpose or
        // octave changes, which is what lets the processor follow those settings by itself.
        for (std::uint8_t mode = 0; mode < kKeyboardModeCount; ++mode)
            for (std::uint8_t voicing = 0; voicing < kVoicingModeCount; ++voicing)
                for (std::int8_t transpose : {0, 5, 11})
                    for (std::int8_t octave : {-5, 0, 5}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "scale " << int{scale} << " mode " << int{mode} << " voicing " << int{voicing}
                                     << " transpose " << int{transpose} << " octave " << int{octave});
                        choices.keyboardMode = mode;
                        choices.voicing = voicing;
                        choices.transpose = transpose;
                        choices.octave = octave;
                        // The wanted table is built directly from the choices, the other is filled
                        // from the decoded set and the settings; they must agree key by key.
                        const KeyTable want = buildKeyTable(choices, oracle.getConfig());
                        KeyTable got;
                        fillKeyTable(decoded, settingsOf(choices), got);
                        ASSERT_EQ(got.mode, want.mode);
                        ASSERT_EQ(got.velocityFromKey, want.velocityFromKey);
                        for (std::size_t k = 0; k < kKeyCount; ++k) {
                            ASSERT_EQ(got.keys[k].mapped, want.keys[k].mapped) << k;
                            // Checked before the notes, so the loop below stays within both
                            // chords. Entries past the count are not compared.
                            ASSERT_EQ(got.keys[k].count, want.keys[k].count) << k;
                            for (std::size_t i = 0; i < got.keys[k].count; ++i) {
                                ASSERT_EQ(got.keys[k].pitches[i], want.keys[k].pitches[i]) << k;
                                // When notes take the key's velocity, the stored velocities are
                                // never played, so a difference in them would not matter.
                                if (!want.velocityFromKey) {
                                    ASSERT_EQ(got.keys[k].velocities[i], want.keys[k].velocities[i]);
                                }
                            }
                        }
                    }
    }
}

// The farthest offsets a message can carry come through whole: the same
// bytes again, and the pitches they name.
TEST(KeyChordSetTest, TheFarthestOffsetsAreKeptExactly) {
    // -128 and 127 are the last values a signed byte holds, and -129 and 128 the first it does
    // not, so an offset cut to eight bits anywhere on the way shows up.
    const std::array<std::int16_t, 6> offsets{-kMaxPitchOffset, -129, -128, 127, 128, kMaxPitchOffset};
    // Starts from a valid message with one scale and no chords, then writes a single chord into
    // its bytes by hand. The saved table must be a proper one even when empty, or decoding would
    // refuse the message.
    std::vector<std::uint8_t> bytes = encodeKeyChordSet(KeyChordSet{1, {}, buildSavedKeyTable({})});
    // Four header bytes come first: two of magic, the version and the number of scales.
    const std::uint32_t chord = 4;  // the first scale's, voicing's and block's
    bytes[chord] = 1;
    bytes[chord + 1] = static_cast<std::uint8_t>(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Two bytes for each offset, low byte first. For -129, which is 0xFF7F as 16 bits, `i` is
        // 1, so 0x7F goes to chord + 4 and 0xFF to chord + 5. The unsigned cast makes the shift
        // well defined for negative offsets.
        bytes[chord + 2 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(offsets[i]) & 0xFF);
        bytes[chord + 3 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(offsets[i]) >> 8);
    }
    KeyChordSet set;
    ASSERT_TRUE(decodeKeyChordSet(bytes.data(), static_cast<std::uint32_t>(bytes.size()), set));
    // Encoding again must give the same bytes: -129 narrowed to one byte would come back as 127.
    EXPECT_EQ(encodeKeyChordSet(set), bytes);
    ChoiceState choices;
    choices.keyboardMode = static_cast<std::uint8_t>(KeyboardMode::chords);
    // Scale 0 and voicing 0 select the chord written above; with transpose and octave at 0, the
    // offsets count from the key itself.
    choices.scale = choices.voicing = 0;
    choices.transpose = choices.octave = 0;
    KeyTable table;
    fillKeyTable(set, settingsOf(choices), table);
    const KeyChord& key = table.keys[60];  // block 0
    ASSERT_EQ(key.count, offsets.size());
    // 60 + 128 is 188 and 60 - 129 is -69, both outside MIDI's 0 to 127, so the expected pitch
    // goes through the same folding into range.
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(key.pitches[i], intoMidiRange(60 + offsets[i])) << i;
}

TEST(KeyChordSetTest, AMessageOutOfRangeIsRefusedWhole) {
    VSTStateContext context;
    ScaleCatalog catalog(context.getConfig().documents(), context.getChoices().scaleShapes());
    const std::vector<std::uint8_t> good =
        encodeKeyChordSet(KeyChordSender::build(context.getChoices().state(), 4, context.getConfig(), catalog));
    // The saved table is the last part of the message, so its start is found by counting back from
    // the full size.
    const std::uint32_t firstChord = 4, saved = kKeyChordSetSize - kKeyTableSize;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Each case breaks one rule of a good message. The eighth offset, at 2 + 2 * 7, lies past the
    // first chord's count and must be zero; the saved table's fourth byte is its mode, where 1
    // means chords instead of saved.
    for (const Case& c : std::vector<Case>{
             {"magic", [](auto& b) { b[0] ^= 1; }},
             {"version", [](auto& b) { b[2] = 2; }},
             {"no scale", [](auto& b) { b[3] = 0; }},
             {"five scales", [](auto& b) { b[3] = 5; }},
             {"a count past 8", [&](auto& b) { b[firstChord + 1] = 9; }},
             {"an offset too far", [&](auto& b) { b[firstChord + 2] = 200; }},
             {"an offset past the count", [&](auto& b) { b[firstChord + 2 + 2 * 7] = 1; }},
             {"a saved table of another mode", [&](auto& b) { b[saved + 3] = 1; }},
             {"one byte short", [](auto& b) { b.pop_back(); }},
         }) {
        // A new copy for each case, so damage does not add up and a refusal can be put down to one
        // change.
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes);
        KeyChordSet out;
        // A count no valid message can give, since five scales are already refused; finding it
        // unchanged shows that decoding did not write the field before it failed.
        out.scaleCount = 9;
        EXPECT_FALSE(decodeKeyChordSet(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out)) << c.what;
        EXPECT_EQ(out.scaleCount, 9) << c.what << ": nothing written";
    }
}

// Keys whose chords the octave setting or the voicing would carry past
// MIDI's range still play every note of them, moved by octaves into range.
TEST_F(KeyTableTest, KeysAtTheEdgesPlayTheirWholeChords) {
    ASSERT_TRUE(model().setKeyboardMode(1));
    ASSERT_TRUE(model().setVoicing(kVoicingWide));
    std::array<std::size_t, 12> sizes{};
    // The reference sizes, taken in the middle of the keyboard at octave 0. They are kept by key
    // modulo 12, because keys an octave apart play the same block.
    for (int key = 60; key < 72; ++key) sizes[static_cast<std::size_t>(key % 12)] = play(key).size();
    // Five octaves are 60 semitones, so key 0 aims at -60 and key 127 at 187. A note dropped for
    // being out of range would make the chord smaller than its reference.
    for (const int octave : {-5, 5}) {
        ASSERT_TRUE(model().setOctave(static_cast<std::int8_t>(octave)));
        for (int key = 0; key < 128; ++key)
            EXPECT_EQ(play(key).size(), sizes[static_cast<std::size_t>(key % 12)])
                << "key " << key << ", octave " << octave;
    }
}

TEST_F(KeyTableTest, EveryNoteTakesTheKeysVelocityAndChannel) {
    ASSERT_TRUE(model().setKeyboardMode(1));
    // Offset 9, channel 5 and velocity 33 differ from what `play` uses, so a note given fixed
    // values instead of the key's would be noticed.
    Event down = keyEvent(true, 64, 9, 5, 33 / 127.0f);
    block.input().addEvent(down);
    block.process(*instance->processor(), 128);
    const auto& events = block.output().all();
    // Key 64 plays a triad, and the count covers all output events, so the key itself must not
    // pass through beside its chord.
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) {
        EXPECT_FLOAT_EQ(e.noteOn.velocity, 33 / 127.0f);
        EXPECT_EQ(e.noteOn.channel, 5);
        EXPECT_EQ(e.sampleOffset, 9);
    }
}

TEST_F(KeyTableTest, InSavedModeWhiteKeysFromC3PlayTheSavedChordsInBarOrder) {
    // The chords have two, three and one notes and no velocity twice, so a chord played from the
    // wrong place in the bar cannot match.
    const std::vector<std::vector<MidiNote>> saved{
        {note(50, 70), note(54, 71)}, {note(60, 80), note(64, 81), note(67, 82)}, {note(41, 90)}};
    // The order of adding is the order in the bar, which decides the white key each chord gets.
    for (std::size_t i = 0; i < saved.size(); ++i)
        ASSERT_TRUE(model().addSavedChord("s" + std::to_string(i), saved[i]));
    ASSERT_TRUE(model().setKeyboardMode(2));

    const std::pair<int, int> keys[] = {{48, 0}, {50, 1}, {52, 2}};  // C3, D3, E3
    for (const auto& [key, index] : keys) {
        SCOPED_TRACE(key);
        // These keys are never lifted. That works because the three chords share no pitch; a pitch
        // already held would not sound again, and the event count would fall short.
        Event down = keyEvent(true, key, 0, 2);
        block.input().addEvent(down);
        block.process(*instance->processor(), 128);
        block.input().clear();
        const auto& events = block.output().all();
        const auto& chord = saved[static_cast<std::size_t>(index)];
        ASSERT_EQ(events.size(), chord.size());
        for (std::size_t i = 0; i < chord.size(); ++i) {
            EXPECT_EQ(events[i].noteOn.pitch, chord[i].pitch);
            EXPECT_FLOAT_EQ(events[i].noteOn.velocity, chord[i].velocity / 127.0f) << "as it was saved";
            EXPECT_EQ(events[i].noteOn.channel, 2);
        }
    }
    // A black key, the white key past the bar, a key below C3: through, unchanged.
    for (int key : {49, 53, 47}) {
        // None of these keys is a pitch the chords still held are sounding (41, 50, 54, 60, 64,
        // 67), so each passes as a note of its own.
        SCOPED_TRACE(key);
        Event down = keyEvent(true, key, 4);
        block.input().addEvent(down);
        block.process(*instance->processor(), 128);
        block.input().clear();
        ASSERT_EQ(block.output().all().size(), 1u);
        // Comparing the whole event also covers the offset and the note id, not just pitch and
        // velocity.
        EXPECT_EQ(std::memcmp(&block.output().all()[0], &down, sizeof(Event)), 0);
    }
}

TEST_F(KeyTableTest, InOffModeKeysPassThrough) {
    // No mode is set first: off is what a new instance starts with.
    Event down = keyEvent(true, 60, 4);
    block.input().addEvent(down);
    block.process(*instance->processor(), 128);
    ASSERT_EQ(block.output().all().size(), 1u);
    EXPECT_EQ(std::memcmp(&block.output().all()[0], &down, sizeof(Event)), 0);
}

// Switching the mode in the model, or a host restoring a state into the
// component, releases what the keys hold; their note-offs are then ignored.
struct ModelRelease {
    const char* name;
    // Takes the plug-in instance as well, for the case that acts on the component and not through
    // the model.
    std::function<void(KeyTableTest&, host::PluginInstance&)> trigger;
};

class KeyReleaseTest : public KeyTableTest, public ::testing::WithParamInterface<ModelRelease> {};

TEST_P(KeyReleaseTest, EndsWhatTheKeysHold) {
    ASSERT_TRUE(model().setKeyboardMode(1));
    Event down = keyEvent(true, 60, 0);
    block.input().addEvent(down);
    block.process(*instance->processor(), 128);
    block.input().clear();
    // The ids 0, 1 and 2 given here are the ones the note-offs must carry later.
    ASSERT_EQ(noteEvents(block.output().all()), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));
    // The input is empty by now, so any note-off in the next block comes from the trigger alone.
    GetParam().trigger(*this, *instance);
    block.process(*instance->processor(), 128);
    EXPECT_EQ(noteEvents(block.output().all()), (std::vector{off(60, 0), off(64, 1), off(67, 2)}));
    // With the mode off, the note-off of a key the processor does not know passes through. An
    // empty output therefore shows that it remembers having ended this key.
    Event up = keyEvent(false, 60, 0);
    block.input().addEvent(up);
    block.process(*instance->processor(), 128);
    EXPECT_TRUE(block.output().all().empty());
}

INSTANTIATE_TEST_SUITE_P(KeyTableTest, KeyReleaseTest,
                         ::testing::Values(ModelRelease{"SavedMode",
                                                        [](KeyTableTest& t, host::PluginInstance&) {
                                                            ASSERT_TRUE(t.model().setKeyboardMode(2));
                                                        }},
                                           ModelRelease{"OffMode",
                                                        [](KeyTableTest& t, host::PluginInstance&) {
                                                            ASSERT_TRUE(t.model().setKeyboardMode(0));
                                                        }},
                                           ModelRelease{"ComponentStateRestored",
                                                        [](KeyTableTest&, host::PluginInstance& plugin) {
                                                            // The component gets its own state back, so the
                                                            // restore itself has to end the notes, not a
                                                            // difference in what is restored.
                                                            const Bytes state = savedState(*plugin.component());
                                                            EXPECT_EQ(restore(*plugin.component(), *plugin.controller(),
                                                                              StateEntry::kComponentSetState, state),
                                                                      kResultOk);
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test
