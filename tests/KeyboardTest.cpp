// Keys on "Event In" as the processor plays them from the key table it was
// sent: at the key's offset, shared pitches counted per channel and pitch,
// every key's note-off ending exactly what it started, nothing left behind.
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "processor/KeyOutputs.h"
#include "processor/KeyRouter.h"
#include "processor/MidiControlParameters.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class KeyboardTest : public ProcessorPointTest {
protected:
    void add(Event e) { block.input().addEvent(e); }
    void press(int pitch, int offset, int channel = 0) { add(keyEvent(true, pitch, offset, channel)); }
    void lift(int pitch, int offset, int channel = 0) { add(keyEvent(false, pitch, offset, channel)); }
    // One block (256 samples unless said) with the queued input events; they are used up.
    std::vector<NoteEvent> run(int samples = 256) {
        EXPECT_EQ(block.process(*instance->processor(), samples), kResultOk);
        block.input().clear();
        return noteEvents(block.output().all());
    }
    const std::vector<Event>& events() { return block.output().all(); }
};

// The C major triad on 60, the D minor on 62, the E minor on 64.
KeyTable triads(KeyboardMode mode = KeyboardMode::chords) {
    return keyTable(mode, {{60, {60, 64, 67}}, {62, {62, 65, 69}}, {64, {64, 67, 71}}});
}

TEST_F(KeyboardTest, AKeyPlaysItsChordAtItsOffsetOnItsChannelWithItsVelocity) {
    sendKeyTable(*point, triads());
    add(keyEvent(true, 60, 37, 3, 100 / 127.0f));
    EXPECT_EQ(run(), (std::vector{on(60, 0, 37), on(64, 1, 37), on(67, 2, 37)}));
    for (const Event& e : events()) {
        EXPECT_EQ(e.noteOn.channel, 3);
        EXPECT_FLOAT_EQ(e.noteOn.velocity, 100 / 127.0f);
    }
    EXPECT_TRUE(run().empty());
    add(keyEvent(false, 60, 90, 3));
    EXPECT_EQ(run(), (std::vector{off(60, 0, 90), off(64, 1, 90), off(67, 2, 90)}));
    EXPECT_EQ(events()[0].noteOff.channel, 3);
    EXPECT_FLOAT_EQ(events()[0].noteOff.velocity, 100 / 127.0f);
}

// Chords are kept for 64 keys held at once: a key pressed beyond them
// plays nothing and its note-off is ignored; a key let go frees its chord
// for the next.
TEST_F(KeyboardTest, AKeyBeyondTheChordsKeptPlaysNothingUntilOneIsLetGo) {
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {60}}, {61, {61}}, {62, {62}}, {63, {63}}, {64, {64}}}));
    for (int k = 0; k < 64; ++k) press(60 + k % 5, 0, k / 5);
    EXPECT_EQ(run().size(), 64u);
    press(64, 1, 12);
    EXPECT_TRUE(run().empty());
    lift(64, 2, 12);
    EXPECT_TRUE(run().empty());
    lift(60, 3, 0);
    EXPECT_EQ(run(), (std::vector{off(60, 0, 3)}));
    press(64, 4, 12);
    EXPECT_EQ(run(), (std::vector{on(64, 64, 4)}));
    lift(64, 5, 12);
    EXPECT_EQ(run(), (std::vector{off(64, 64, 5)}));
}

// What the processor reports of the keys for the editor: each held key in
// a slot it keeps, a pitch held on two channels until both let go (a key
// struck twice lets go once), at most
// eight, and every press of the key pressed last as a new value.
TEST_F(KeyboardTest, ReportsTheKeysHeldAndTheKeyPressedLast) {
    std::map<Vst::ParamID, std::uint32_t> reported;
    auto runAndRead = [&] {
        run();
        block.outputParameters().forEachLast([&](Vst::ParamID id, Vst::ParamValue value) {
            for (const OutputParameter& parameter : kKeyOutputs)
                if (parameter.id == id) reported[id] = parameter.plain(value);
        });
    };
    auto held = [&](std::size_t slot) -> std::string {
        ReportedKey key;
        if (!reportedKey(reported[kFirstHeldKeyParamId + static_cast<Vst::ParamID>(slot)], key)) return "-";
        return std::to_string(key.pitch) + ":" + std::to_string(key.velocity);
    };
    auto last = [&] {
        ReportedKey key;
        return reportedKey(reported[kLastKeyParamId], key) ? key.pitch : -1;
    };
    add(keyEvent(true, 60, 0, 0, 100 / 127.0f));
    add(keyEvent(true, 60, 5, 1, 90 / 127.0f));
    add(keyEvent(true, 60, 7, 1, 90 / 127.0f));  // struck again: still one key
    add(keyEvent(true, 64, 9, 0, 80 / 127.0f));
    runAndRead();
    EXPECT_EQ((std::vector{held(0), held(1), held(2)}), (std::vector<std::string>{"60:100", "64:80", "-"}));
    EXPECT_EQ(last(), 64);
    const std::uint32_t firstPress = reported[kLastKeyParamId];

    lift(60, 0, 0);
    add(keyEvent(true, 64, 3, 0, 0.0f));  // a note-on at 0 lets go
    runAndRead();
    EXPECT_EQ((std::vector{held(0), held(1)}), (std::vector<std::string>{"60:100", "-"})) << "one channel holds 60";
    lift(60, 0, 1);
    press(64, 1);
    runAndRead();
    EXPECT_EQ((std::vector{held(0), held(1)}), (std::vector<std::string>{"64:100", "-"}));
    EXPECT_EQ(last(), 64);
    EXPECT_NE(reported[kLastKeyParamId], firstPress) << "a new press of the same key is a new value";

    for (int k = 0; k < 9; ++k) press(70 + k, k);
    runAndRead();
    EXPECT_EQ(held(7), "76:100") << "eight slots; the ninth key goes unreported";
    EXPECT_EQ(last(), 78);

    // A new activation forgets every key held.
    instance->stopProcessing();
    ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    runAndRead();
    for (std::size_t slot = 0; slot < kHeldKeySlots; ++slot) EXPECT_EQ(held(slot), "-") << slot;
}

// A block's key values leave once each, at the offset of their last change,
// as hosts hand on a block's last value: a key pressed and let go within the
// block leaves its slot as it was, and the key pressed last names the last.
TEST_F(KeyboardTest, ReportsEachKeyValueOnceABlockAtItsLastChange) {
    run();  // the activation's values
    press(60, 10);
    press(62, 20, 1);
    lift(60, 30);
    press(64, 40, 2);
    run();
    std::map<Vst::ParamID, std::vector<std::pair<int32, std::uint32_t>>> points;
    auto& changes = block.outputParameters();
    for (int32 q = 0; q < changes.getParameterCount(); ++q) {
        IParamValueQueue& queue = *changes.getParameterData(q);
        const auto parameter = std::find_if(kKeyOutputs.begin(), kKeyOutputs.end(),
                                            [&](const OutputParameter& p) { return p.id == queue.getParameterId(); });
        if (parameter == kKeyOutputs.end()) continue;
        for (int32 i = 0; i < queue.getPointCount(); ++i) {
            int32 offset = 0;
            ParamValue value = 0.0;
            ASSERT_EQ(queue.getPoint(i, offset, value), kResultOk);
            points[parameter->id].emplace_back(offset, parameter->plain(value));
        }
    }
    using Points = std::vector<std::pair<int32, std::uint32_t>>;
    EXPECT_EQ(points[kFirstHeldKeyParamId], (Points{{40, keyValue(64, 100)}})) << "60's slot, taken again by 64";
    EXPECT_EQ(points[kFirstHeldKeyParamId + 1], (Points{{20, keyValue(62, 100)}}));
    ASSERT_EQ(points[kLastKeyParamId].size(), 1u);
    EXPECT_EQ(points[kLastKeyParamId][0].first, 40);
    ReportedKey last;
    ASSERT_TRUE(reportedKey(points[kLastKeyParamId][0].second, last));
    EXPECT_EQ(last.pitch, 64);

    // Pressed and let go in one block: its slot stays empty, unwritten.
    press(66, 5);
    lift(66, 6);
    run();
    std::set<Vst::ParamID> written;
    for (int32 q = 0; q < changes.getParameterCount(); ++q)
        written.insert(changes.getParameterData(q)->getParameterId());
    EXPECT_FALSE(written.count(kFirstHeldKeyParamId + 2)) << "the third slot was free before and after";
    EXPECT_TRUE(written.count(kLastKeyParamId));
}

// A mouse chord waits for a block with a process context; the keys of a
// block cannot wait, so they play in it.
TEST_F(KeyboardTest, KeysPlayAlsoWithoutAProcessContext) {
    sendKeyTable(*point, triads());
    sendChord(*point, {note(72)});
    block.setContextPresent(false);
    press(60, 5);
    EXPECT_EQ(run(), (std::vector{on(60, 0, 5), on(64, 1, 5), on(67, 2, 5)}));
    block.setContextPresent(true);
    EXPECT_EQ(run(), (std::vector{on(72, 3)}));
}

// A held key struck again at a velocity: 0 (how MIDI ends a note), or none a
// MIDI message can carry, ends the key; any other restarts its chord at the
// nearest MIDI velocity, at least 1 (a note-on at 0 would end the note).
struct StrikeVelocity {
    const char* name;
    float velocity;
    int playsAt;  // the notes' MIDI velocity; -1: the strike ends the key
};

class StrikeVelocityTest : public KeyboardTest, public ::testing::WithParamInterface<StrikeVelocity> {};

TEST_P(StrikeVelocityTest, EndsOrRestartsTheKey) {
    sendKeyTable(*point, triads());
    press(60, 0);
    run();
    add(keyEvent(true, 60, 8, 0, GetParam().velocity));
    const std::vector<NoteEvent> ended{off(60, 0, 8), off(64, 1, 8), off(67, 2, 8)};
    if (GetParam().playsAt < 0) {
        EXPECT_EQ(run(), ended);
        press(64, 0);
        EXPECT_EQ(run(), (std::vector{on(64, 3), on(67, 4), on(71, 5)})) << "pitches the key held sound again";
        lift(60, 0);
        EXPECT_TRUE(run().empty()) << "a later note-off of the key ends nothing more";
        lift(64, 0);
        EXPECT_EQ(run(), (std::vector{off(64, 3), off(67, 4), off(71, 5)}));
        return;
    }
    const std::vector<NoteEvent> restarted{off(60, 0, 8), off(64, 1, 8), off(67, 2, 8),
                                           on(60, 3, 8),  on(64, 4, 8),  on(67, 5, 8)};
    EXPECT_EQ(run(), restarted);
    for (const Event& e : events()) {
        if (e.type == Event::kNoteOnEvent) {
            EXPECT_FLOAT_EQ(e.noteOn.velocity, GetParam().playsAt / 127.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KeyboardTest, StrikeVelocityTest,
                         ::testing::Values(StrikeVelocity{"Zero", 0.0f, -1}, StrikeVelocity{"Negative", -0.5f, -1},
                                           StrikeVelocity{"NotANumber", std::numeric_limits<float>::quiet_NaN(), -1},
                                           StrikeVelocity{"BelowHalfAStep", 0.002f, 1},
                                           StrikeVelocity{"OneStep", 1 / 127.0f, 1},
                                           StrikeVelocity{"AboveFull", 1.5f, 127}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, NotesKeepTheirOwnVelocityUnlessTheyTakeTheKeys) {
    sendKeyTable(*point, keyTable(KeyboardMode::saved, {{48, {50, 54}}}, /*velocityFromKey=*/false));
    add(keyEvent(true, 48, 0, 0, 20 / 127.0f));
    run();
    ASSERT_EQ(events().size(), 2u);
    for (const Event& e : events()) EXPECT_FLOAT_EQ(e.noteOn.velocity, 90 / 127.0f);
}

// What passes through unchanged, byte for byte: every event while the mode is
// off, a key the table does not map, any event that is no note-on or note-off,
// and a key no MIDI message can name.
struct PassCase {
    const char* name;
    KeyboardMode mode;
    Event event;
};

Event polyPressure(int pitch) {
    Event e{};
    e.sampleOffset = 12;
    e.type = Event::kPolyPressureEvent;
    e.polyPressure.pitch = static_cast<int16>(pitch);
    e.polyPressure.pressure = 0.25f;
    e.polyPressure.noteId = -1;
    return e;
}

class PassThroughTest : public KeyboardTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassThroughTest, LeavesUnchanged) {
    sendKeyTable(*point, triads(GetParam().mode));
    Event e = GetParam().event;
    block.input().addEvent(e);
    run();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(std::memcmp(&events()[0], &e, sizeof(Event)), 0);
}

INSTANTIATE_TEST_SUITE_P(KeyboardTest, PassThroughTest,
                         ::testing::Values(PassCase{"OffModeKeyDown", KeyboardMode::off, keyEvent(true, 60, 5)},
                                           PassCase{"OffModeKeyUp", KeyboardMode::off, keyEvent(false, 60, 5)},
                                           PassCase{"UnmappedKeyDown", KeyboardMode::chords, keyEvent(true, 61, 7)},
                                           PassCase{"UnmappedKeyUp", KeyboardMode::saved, keyEvent(false, 61, 7)},
                                           PassCase{"PressureOnAMappedKey", KeyboardMode::chords, polyPressure(60)},
                                           PassCase{"ChannelBeyondSixteen", KeyboardMode::chords,
                                                    keyEvent(true, 60, 3, 16)},
                                           PassCase{"NegativePitch", KeyboardMode::chords, keyEvent(true, -1, 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A held key's note-off in a block the processor cannot answer in at once
// (no samples, or no output list) still ends its chord: in that block at
// offset 0 when it has a list, else at offset 0 of the next block that has
// one. The pitches it held then sound again for the next key.
struct AwkwardBlock {
    const char* name;
    int samples;
    bool outputList;
    Event liftEvent;
    std::vector<NoteEvent> inBlock;  // what the block itself emits (nothing without a list)
    std::vector<NoteEvent> next;     // what the next ordinary block emits
};

class AwkwardBlockTest : public KeyboardTest, public ::testing::WithParamInterface<AwkwardBlock> {};

TEST_P(AwkwardBlockTest, ALiftEndsTheKeysChord) {
    sendKeyTable(*point, triads());
    press(60, 0);
    ASSERT_EQ(run(), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));
    add(GetParam().liftEvent);
    block.setEventListsPresent(true, GetParam().outputList);
    EXPECT_EQ(run(GetParam().samples), GetParam().inBlock);
    block.setEventListsPresent(true, true);
    EXPECT_EQ(run(), GetParam().next);
    press(64, 3);
    EXPECT_EQ(run(), (std::vector{on(64, 3, 3), on(67, 4, 3), on(71, 5, 3)})) << "pitches key 60 held are still held";
    lift(64, 0);
    EXPECT_EQ(run(), (std::vector{off(64, 3), off(67, 4), off(71, 5)}));
}

const std::vector<NoteEvent> kEnded{off(60, 0), off(64, 1), off(67, 2)};

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, AwkwardBlockTest,
    ::testing::Values(AwkwardBlock{"NoSamples", 0, true, keyEvent(false, 60, 0), kEnded, {}},
                      AwkwardBlock{"NoSamplesVelocityZero", 0, true, keyEvent(true, 60, 0, 0, 0.0f), kEnded, {}},
                      AwkwardBlock{"NoSamplesStrayOffset", 0, true, keyEvent(false, 60, 9), kEnded, {}},
                      AwkwardBlock{"NoSamplesNoList", 0, false, keyEvent(false, 60, 0), {}, kEnded},
                      AwkwardBlock{"NoList", 256, false, keyEvent(false, 60, 30), {}, kEnded},
                      AwkwardBlock{"NoListVelocityZero", 256, false, keyEvent(true, 60, 30, 0, 0.0f), {}, kEnded}),
    [](const auto& info) { return std::string(info.param.name); });

// A key pressed in a block without samples plays there, at offset 0; one
// pressed where no event can leave is not played, and its note-off is ignored.
TEST_F(KeyboardTest, AKeyPressedInABlockWithoutSamplesOrListPlaysOnlyWhereItCanBeHeard) {
    sendKeyTable(*point, triads());
    press(60, 4);
    EXPECT_EQ(run(0), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));
    lift(60, 0);
    EXPECT_EQ(run(), (std::vector{off(60, 0), off(64, 1), off(67, 2)}));
    press(62, 4);
    block.setEventListsPresent(true, false);
    run();
    block.setEventListsPresent(true, true);
    lift(62, 0);
    EXPECT_TRUE(run().empty());
    press(62, 0);
    EXPECT_EQ(run(), (std::vector{on(62, 3), on(65, 4), on(69, 5)}));
}

// Blocks of key presses ('p'), key lifts ('l'), mouse chords ('c') and stops
// ('s'), each block with the note events it must emit. Keys use the triads
// table (60 = {60, 64, 67}, 62 = {62, 65, 69}, 64 = {64, 67, 71}) unless the
// script has its own. A key the table does not map passes through (id -1)
// and, unless the mode is off, holds its pitch like a chord's note.
struct Action {
    char kind;
    std::vector<int> pitches;  // the key, or the mouse chord's notes
    int offset = 0;
};

struct Script {
    const char* name;
    std::vector<std::pair<std::vector<Action>, std::vector<NoteEvent>>> blocks;
    KeyTable table = triads();
};

// Saved chords: C3 (48) plays {61, 65}; black keys pass through.
KeyTable savedMelody() { return keyTable(KeyboardMode::saved, {{48, {61, 65}}}); }

class SharedPitchTest : public KeyboardTest, public ::testing::WithParamInterface<Script> {};

TEST_P(SharedPitchTest, SoundsOnceAndEndsWithItsLastHolder) {
    sendKeyTable(*point, GetParam().table);
    int n = 0;
    for (const auto& [actions, expected] : GetParam().blocks) {
        for (const Action& a : actions) {
            if (a.kind == 'p') press(a.pitches.at(0), a.offset);
            if (a.kind == 'l') lift(a.pitches.at(0), a.offset);
            if (a.kind == 'c') {
                std::vector<MidiNote> notes;
                for (int p : a.pitches) notes.push_back(note(p));
                sendChord(*point, notes);
            }
            if (a.kind == 's') sendStop(*point);
        }
        EXPECT_EQ(run(), expected) << "block " << n++;
    }
    EXPECT_TRUE(run().empty());
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, SharedPitchTest,
    ::testing::Values(
        Script{"TwoKeys",
               {{{{'p', {60}, 10}, {'p', {64}, 20}}, {on(60, 0, 10), on(64, 1, 10), on(67, 2, 10), on(71, 3, 20)}},
                {{{'l', {60}, 30}}, {off(60, 0, 30)}},
                {{{'l', {64}, 5}}, {off(64, 1, 5), off(67, 2, 5), off(71, 3, 5)}}}},
        Script{"KeyJoinsTheMouseChord",
               {{{{'c', {64}}}, {on(64, 0)}},
                {{{'p', {60}, 10}}, {on(60, 1, 10), on(67, 2, 10)}},
                {{{'s', {}}}, {}},
                {{{'l', {60}, 7}}, {off(60, 1, 7), off(64, 0, 7), off(67, 2, 7)}}}},
        Script{"MouseJoinsAHeldKey",
               {{{{'p', {60}, 10}}, {on(60, 0, 10), on(64, 1, 10), on(67, 2, 10)}},
                {{{'c', {64, 72}}}, {on(72, 3)}},
                {{{'l', {60}, 40}}, {off(60, 0, 40), off(67, 2, 40)}},
                {{{'s', {}}}, {off(64, 1), off(72, 3)}}}},
        Script{"MouseChordChangesAroundAHeldKey",
               {{{{'p', {60}, 10}}, {on(60, 0, 10), on(64, 1, 10), on(67, 2, 10)}},
                {{{'c', {60}}}, {}},
                {{{'c', {62}}}, {on(62, 3)}},
                {{{'l', {60}, 1}}, {off(60, 0, 1), off(64, 1, 1), off(67, 2, 1)}},
                {{{'s', {}}}, {off(62, 3)}}}},
        // In time order within one block: the tap's chord at 0, the key
        // sharing its pitch, the tap's release at the last sample.
        Script{"TapAndKeyInOneBlock",
               {{{{'c', {64}}, {'s', {}}, {'p', {60}, 10}, {'l', {60}, 20}},
                 {on(64, 0), on(60, 1, 10), on(67, 2, 10), off(60, 1, 20), off(67, 2, 20), off(64, 0, 255)}}}},
        Script{"KeyStruckAgainRestarts",
               {{{{'p', {60}, 10}, {'p', {60}, 20}},
                 {on(60, 0, 10), on(64, 1, 10), on(67, 2, 10), off(60, 0, 20), off(64, 1, 20), off(67, 2, 20),
                  on(60, 3, 20), on(64, 4, 20), on(67, 5, 20)}},
                {{{'l', {60}, 0}, {'l', {60}, 9}}, {off(60, 3), off(64, 4), off(67, 5)}}}},
        Script{"LiftOfAKeyNeverPressedIsIgnored",
               {{{{'l', {60}, 4}}, {}},
                {{{'p', {62}, 4}, {'l', {60}, 8}}, {on(62, 0, 4), on(65, 1, 4), on(69, 2, 4)}},
                {{{'l', {62}, 0}}, {off(62, 0), off(65, 1), off(69, 2)}}}},
        Script{"MelodyThenChordMelodyLast",
               {{{{'p', {61}, 2}}, {on(61, -1, 2)}},
                {{{'p', {48}, 5}}, {on(65, 0, 5)}},
                {{{'l', {48}, 6}}, {off(65, 0, 6)}},
                {{{'l', {61}, 7}}, {off(61, -1, 7)}}},
               savedMelody()},
        Script{"MelodyThenChordChordLast",
               {{{{'p', {61}, 2}, {'p', {48}, 5}}, {on(61, -1, 2), on(65, 0, 5)}},
                {{{'l', {61}, 7}}, {}},
                {{{'l', {48}, 6}}, {off(61, -1, 6), off(65, 0, 6)}}},
               savedMelody()},
        Script{"ChordThenMelodyMelodyLast",
               {{{{'p', {48}, 5}, {'p', {61}, 9}}, {on(61, 0, 5), on(65, 1, 5)}},
                {{{'l', {48}, 6}}, {off(65, 1, 6)}},
                {{{'l', {61}, 7}}, {off(61, 0, 7)}}},
               savedMelody()},
        Script{"ChordThenMelodyChordLast",
               {{{{'p', {48}, 5}, {'p', {61}, 9}, {'l', {61}, 20}}, {on(61, 0, 5), on(65, 1, 5)}},
                {{{'l', {48}, 6}}, {off(61, 0, 6), off(65, 1, 6)}}},
               savedMelody()},
        Script{"MelodyStruckTwiceSoundsOnce",
               {{{{'p', {61}, 2}, {'p', {61}, 4}}, {on(61, -1, 2)}},
                {{{'p', {48}, 0}, {'l', {48}, 1}}, {on(65, 0), off(65, 0, 1)}},
                {{{'l', {61}, 7}}, {off(61, -1, 7)}}},
               savedMelody()},
        Script{"UnmappedKeyInChordsMode",
               {{{{'p', {60}, 1}, {'p', {64}, 2}}, {on(60, 0, 1), on(64, 1, 1), on(67, 2, 1)}},
                {{{'l', {64}, 3}}, {}},
                {{{'l', {60}, 4}}, {off(60, 0, 4), off(64, 1, 4), off(67, 2, 4)}}},
               keyTable(KeyboardMode::chords, {{60, {60, 64, 67}}})},
        // While the mode is off keys pass as they come; only a key meeting
        // the mouse's chord on its pitch shares the note with it.
        Script{"OffModeKeyJoinsTheMouseChord",
               {{{{'c', {61, 65}}}, {on(61, 0), on(65, 1)}},
                {{{'p', {61}, 3}, {'p', {62}, 4}}, {on(62, -1, 4)}},
                {{{'s', {}}}, {off(65, 1)}},
                {{{'l', {61}, 5}, {'l', {62}, 6}}, {off(61, 0, 5), off(62, -1, 6)}}},
               keyTable(KeyboardMode::off, {})},
        Script{"OffModeMouseChordJoinsAKey",
               {{{{'p', {61}, 3}}, {on(61, -1, 3)}},
                {{{'c', {61, 65}}}, {on(65, 0)}},
                {{{'l', {61}, 5}}, {}},
                {{{'s', {}}}, {off(61, -1), off(65, 0)}}},
               keyTable(KeyboardMode::off, {})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, AKeyEndsWhatItStartedAfterTheTableChanged) {
    sendKeyTable(*point, triads());
    press(60, 0);
    EXPECT_EQ(run(), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {62, 65}}}));
    EXPECT_TRUE(run().empty()) << "a new table of the same mode releases nothing";
    lift(60, 3);
    EXPECT_EQ(run(), (std::vector{off(60, 0, 3), off(64, 1, 3), off(67, 2, 3)}));
    press(60, 0);
    EXPECT_EQ(run(), (std::vector{on(62, 3), on(65, 4)}));
}

TEST_F(KeyboardTest, AKeyThatPassedThroughEndsThroughWhateverTheTableSaysNow) {
    for (KeyboardMode first : {KeyboardMode::off, KeyboardMode::chords}) {
        SCOPED_TRACE(keyboardModeName(first));
        sendKeyTable(*point, keyTable(first, {}));
        press(60, 5);
        EXPECT_EQ(run(), (std::vector{on(60, -1, 5)}));
        sendKeyTable(*point, triads());
        lift(60, 6);
        EXPECT_EQ(run(), (std::vector{off(60, -1, 6)})) << "the synthesizer would keep the key's note";
    }
}

// What releases every chord a key holds, and every pitch a key passing
// through holds, at offset 0 of the next block, after which the keys'
// note-offs are ignored. A new table of the same mode
// is no such thing.
struct ReleaseCase {
    const char* name;
    std::function<void(KeyboardTest&)> trigger;
    bool releases;
};

class ReleaseTest : public KeyboardTest, public ::testing::WithParamInterface<ReleaseCase> {
public:
    host::PluginInstance& plugin() { return *instance; }
    IConnectionPoint& connection() { return *point; }
};

TEST_P(ReleaseTest, EndsWhatTheKeysHold) {
    sendKeyTable(*point, triads());
    press(60, 0);
    press(61, 0);  // unmapped: passes through and holds its pitch
    press(62, 0, 1);
    run();
    GetParam().trigger(*this);
    const std::vector<NoteEvent> released{off(60, 0), off(64, 1), off(67, 2), off(61, -1),
                                          off(62, 3), off(65, 4), off(69, 5)};
    EXPECT_EQ(run(), GetParam().releases ? released : std::vector<NoteEvent>{});
    lift(60, 9);
    lift(61, 9);
    lift(62, 9, 1);
    const auto after = run();
    if (GetParam().releases) {
        EXPECT_TRUE(after.empty());
    } else {
        EXPECT_EQ(after.size(), 7u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, ReleaseTest,
    ::testing::Values(
        ReleaseCase{"ModeSwitchToSaved",
                    [](KeyboardTest& t) {
                        sendKeyTable(static_cast<ReleaseTest&>(t).connection(), triads(KeyboardMode::saved));
                    },
                    true},
        ReleaseCase{
            "ModeSwitchToOff",
            [](KeyboardTest& t) { sendKeyTable(static_cast<ReleaseTest&>(t).connection(), triads(KeyboardMode::off)); },
            true},
        ReleaseCase{"ProcessingStopped",
                    [](KeyboardTest& t) {
                        auto& p = *static_cast<ReleaseTest&>(t).plugin().processor();
                        p.setProcessing(false);
                        p.setProcessing(true);
                    },
                    true},
        ReleaseCase{"Deactivated",
                    [](KeyboardTest& t) {
                        auto& plugin = static_cast<ReleaseTest&>(t).plugin();
                        plugin.stopProcessing();
                        ASSERT_TRUE(plugin.startProcessing(48000.0, 512));
                    },
                    true},
        ReleaseCase{"SameModeTable",
                    [](KeyboardTest& t) { sendKeyTable(static_cast<ReleaseTest&>(t).connection(), triads()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ARefusedNoteOnIsNotReleased) {
    sendKeyTable(*point, triads());
    press(60, 0);
    block.output().rejectAddNumber(1);
    EXPECT_EQ(run(), (std::vector{on(60, 0), on(67, 2)}));
    lift(60, 0);
    EXPECT_EQ(run(), (std::vector{off(60, 0), off(67, 2)}));
}

// A release the host's list refuses is owed, in every mode, and leaves at
// offset 0 of the next block, before anything new: a list of 50 events (as
// common hosts make it) is filled by a pitch-bend sweep before the key goes
// up at offset 500.
struct RefusedRelease {
    const char* name;
    KeyTable table;
    int key;  // pressed in the block before; -1: none
    Event release;
    std::vector<NoteEvent> owed;  // what the next block starts with
};

class RefusedReleaseTest : public KeyboardTest, public ::testing::WithParamInterface<RefusedRelease> {};

TEST_P(RefusedReleaseTest, LeavesFirstInTheNextBlock) {
    sendKeyTable(*point, GetParam().table);
    host::ProcessBlock full(512, 50, 4, 64);
    IAudioProcessor& processor = *instance->processor();
    auto process = [&](Event e) {
        full.input().clear();
        full.input().addEvent(e);
        EXPECT_EQ(full.process(processor, 512), kResultOk);
        full.parameters().clear();
        return noteEvents(full.output().all());
    };
    if (GetParam().key >= 0) {
        ASSERT_EQ(process(keyEvent(true, GetParam().key, 0)).size(), GetParam().owed.size());
    }
    const ParamID bend = MidiControlParameters::idOf(0, kPitchBend);
    for (int i = 0; i < 60; ++i) full.parameters().add(bend, i * 8, (8192 + 40 * i) / 16383.0);
    Event up = GetParam().release;
    up.sampleOffset = 500;
    EXPECT_TRUE(process(up).empty());
    ASSERT_EQ(full.output().getEventCount(), 50) << "the bends filled the list";
    std::vector<NoteEvent> expected = GetParam().owed;
    expected.push_back(on(63, -1));
    EXPECT_EQ(process(keyEvent(true, 63, 0)), expected);
    EXPECT_EQ(process(keyEvent(false, 63, 0)), (std::vector{off(63, -1)}));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, RefusedReleaseTest,
    ::testing::Values(
        RefusedRelease{"OffModeKey", keyTable(KeyboardMode::off, {}), 60, keyEvent(false, 60, 0), {off(60, -1)}},
        RefusedRelease{
            "OffModeVelocityZero", keyTable(KeyboardMode::off, {}), 60, keyEvent(true, 60, 0, 0, 0.0f), {off(60, -1)}},
        RefusedRelease{
            "OffModeNoteOffOfNoKey", keyTable(KeyboardMode::off, {}), -1, keyEvent(false, 60, 0), {off(60, -1)}},
        RefusedRelease{"SavedModeBlackKey", savedMelody(), 61, keyEvent(false, 61, 0), {off(61, -1)}},
        RefusedRelease{"ChordsModeUnmappedKey", triads(), 61, keyEvent(false, 61, 0), {off(61, -1)}},
        RefusedRelease{"ChordsModeChord", triads(), 60, keyEvent(false, 60, 0), {off(60, 0), off(64, 1), off(67, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Owed note-offs leave in the order they were owed, also where the list
// refuses some of them again: those stay owed, and one owed later follows
// them.
TEST_F(KeyboardTest, OwedReleasesKeepTheirOrderThroughRefusals) {
    for (int pitch : {60, 62, 64}) press(pitch, 0);
    ASSERT_EQ(run(), (std::vector{on(60, -1), on(62, -1), on(64, -1)}));  // adds 0..2
    auto liftWithoutList = [&](std::vector<int> pitches) {
        for (int pitch : pitches) lift(pitch, 0);
        block.setEventListsPresent(true, false);
        run();
        block.setEventListsPresent(true, true);
    };
    liftWithoutList({60, 62});
    block.output().rejectAddNumber(3);  // the first owed note-off
    EXPECT_EQ(run(), (std::vector{off(62, -1)}));
    liftWithoutList({64});
    EXPECT_EQ(run(), (std::vector{off(60, -1), off(64, -1)}));
    EXPECT_TRUE(run().empty());
}

// Every note on the output has an id no other sounding note has, also where
// the host's ids for the keys it passes are the plug-in's own, and each
// note-off carries its note-on's id.
struct IdStep {
    char kind;  // 'p' press, 'l' lift, 'c' mouse chord, 's' stop
    std::vector<int> pitches;
    int hostId = -1;
};

struct IdCase {
    const char* name;
    KeyTable table;
    std::vector<std::vector<IdStep>> blocks;
};

class NoteIdTest : public KeyboardTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(NoteIdTest, NamesOneSoundingNote) {
    sendKeyTable(*point, GetParam().table);
    std::map<int, int> sounding;  // pitch: the id of its note-on
    int notes = 0;
    for (const auto& steps : GetParam().blocks) {
        for (const IdStep& step : steps) {
            Event e = keyEvent(step.kind == 'p', step.pitches.empty() ? 0 : step.pitches[0], 0);
            (step.kind == 'p' ? e.noteOn.noteId : e.noteOff.noteId) = step.hostId;
            if (step.kind == 'p' || step.kind == 'l') add(e);
            if (step.kind == 'c') {
                std::vector<MidiNote> chord;
                for (int p : step.pitches) chord.push_back(note(p));
                sendChord(*point, chord);
            }
            if (step.kind == 's') sendStop(*point);
        }
        for (const NoteEvent& e : run()) {
            if (e.on) {
                for (const auto& [pitch, id] : sounding) EXPECT_NE(id, e.noteId) << e << " and pitch " << pitch;
                EXPECT_TRUE(sounding.emplace(e.pitch, e.noteId).second) << e;
                ++notes;
            } else {
                ASSERT_EQ(sounding.count(e.pitch), 1u) << e;
                EXPECT_EQ(sounding[e.pitch], e.noteId) << e;
                sounding.erase(e.pitch);
            }
        }
    }
    EXPECT_GE(notes, 2);
    EXPECT_TRUE(sounding.empty());
}

INSTANTIATE_TEST_SUITE_P(KeyboardTest, NoteIdTest,
                         ::testing::Values(IdCase{"SavedBlackKeyThenChord",
                                                  savedMelody(),
                                                  {{{'p', {49}, 0}}, {{'p', {48}}}, {{'l', {49}, 0}}, {{'l', {48}}}}},
                                           IdCase{"ChordsModeUnmappedKeyAfterAChord",
                                                  triads(),
                                                  {{{'p', {60}}}, {{'p', {61}, 1}}, {{'l', {60}}}, {{'l', {61}, 1}}}},
                                           IdCase{"OffModeKeyThenMouseChord",
                                                  keyTable(KeyboardMode::off, {}),
                                                  {{{'p', {61}, 0}}, {{'c', {64, 61}}}, {{'l', {61}, 0}}, {{'s', {}}}}},
                                           IdCase{"MouseChordThenOffModeKeys",
                                                  keyTable(KeyboardMode::off, {}),
                                                  {{{'c', {64, 65}}},
                                                   {{'p', {61}, 0}, {'p', {62}, 1}},
                                                   {{'s', {}}},
                                                   {{'l', {61}, 0}, {'l', {62}, 1}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key's pressure names its note by the id that note left with: a key
// passed through with the host's id, or a chord's note on that pitch; a
// pitch that sounds nothing of the plug-in's gets none.
TEST_F(KeyboardTest, PolyPressureCarriesTheIdOfTheNoteOnItsPitch) {
    sendKeyTable(*point, keyTable(KeyboardMode::off, {}));
    sendChord(*point, {note(64)});
    Event key = keyEvent(true, 61, 0);
    key.noteOn.noteId = 0;
    add(key);
    const std::vector<NoteEvent> started = run();
    ASSERT_EQ(started.size(), 2u);
    auto pressure = [](int pitch, int hostId) {
        Event e = polyPressure(pitch);
        e.polyPressure.noteId = hostId;
        return e;
    };
    for (const auto& [pitch, hostId, id] : {std::tuple{61, 0, started[1].noteId}, std::tuple{64, 7, started[0].noteId},
                                            std::tuple{62, 0, -1}, std::tuple{62, -1, -1}}) {
        add(pressure(pitch, hostId));
        run();
        ASSERT_EQ(events().size(), 1u);
        EXPECT_EQ(events()[0].polyPressure.noteId, id) << "pitch " << pitch;
        EXPECT_EQ(events()[0].polyPressure.pitch, pitch);
    }
}

// A note expression names its note by id alone: one for a key passed
// through with the host's id leaves with the id that key's note left with;
// one naming a note that is not on the output (a key that plays a chord, a
// key already up) leaves nothing, as its id could name one of the plug-in's.
struct ExpressionCase {
    const char* name;
    KeyTable table;
    Event::EventTypes type;
    std::vector<std::pair<int, int>> keys;  // pitch, host id: pressed in the first block
    int lifted;                             // a key of those let go before the expression; -1: none
    int hostId;                             // the expression's
    int passedKey;                          // whose note it names on the output; -1: nothing leaves
};

class NoteExpressionTest : public KeyboardTest, public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(NoteExpressionTest, NamesTheNoteOfTheKeyThatPassed) {
    const ExpressionCase& c = GetParam();
    sendKeyTable(*point, c.table);
    for (const auto& [pitch, hostId] : c.keys) {
        Event key = keyEvent(true, pitch, 0);
        key.noteOn.noteId = hostId;
        add(key);
    }
    std::map<int, int> idOf;  // pitch: the id its note-on left with
    for (const NoteEvent& e : run()) idOf[e.pitch] = e.noteId;
    if (c.lifted >= 0) {
        lift(c.lifted, 0);
        run();
    }
    Event expression{};
    expression.sampleOffset = 4;
    expression.type = c.type;
    if (c.type == Event::kNoteExpressionValueEvent) {
        expression.noteExpressionValue = {1, c.hostId, 0.75};
    } else {
        expression.noteExpressionText = {5, c.hostId, 0, nullptr};
    }
    add(expression);
    run();
    if (c.passedKey < 0) {
        EXPECT_TRUE(events().empty());
        return;
    }
    ASSERT_EQ(events().size(), 1u);
    const Event& out = events()[0];
    EXPECT_EQ(out.type, c.type);
    EXPECT_EQ(
        c.type == Event::kNoteExpressionValueEvent ? out.noteExpressionValue.noteId : out.noteExpressionText.noteId,
        idOf.at(c.passedKey));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, NoteExpressionTest,
    ::testing::Values(
        ExpressionCase{"OffModeKey",
                       keyTable(KeyboardMode::off, {}),
                       Event::kNoteExpressionValueEvent,
                       {{60, 7}, {62, 8}},
                       -1,
                       8,
                       62},
        ExpressionCase{"SavedModeBlackKeyBesideAChord",
                       savedMelody(),
                       Event::kNoteExpressionValueEvent,
                       {{48, 1}, {49, 0}},
                       -1,
                       0,
                       49},
        ExpressionCase{"TextOfAnUnmappedKey", triads(), Event::kNoteExpressionTextEvent, {{60, 3}, {61, 0}}, -1, 0, 61},
        ExpressionCase{
            "OfAKeyThatPlaysAChord", triads(), Event::kNoteExpressionValueEvent, {{60, 0}, {61, 9}}, -1, 0, -1},
        ExpressionCase{"OfAKeyLetGo",
                       keyTable(KeyboardMode::off, {}),
                       Event::kNoteExpressionValueEvent,
                       {{60, 1}, {61, 0}},
                       61,
                       0,
                       -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys passing with the host's ids are kept for their note expressions
// up to a limit: a key beyond it passes as any other, but an expression
// naming it leaves nothing; a key let go makes room for the next.
TEST_F(KeyboardTest, NoteExpressionsFindTheKeysKeptUpToTheLimit) {
    constexpr int kKept = static_cast<int>(KeyRouter::kNamedKeys);
    auto key = [](int k) { return std::pair{k % 128, k / 128}; };  // pitch, channel
    auto press = [&](int k, int hostId) {
        Event e = keyEvent(true, key(k).first, 0, key(k).second);
        e.noteOn.noteId = hostId;
        add(e);
    };
    std::map<int, int> idOf;  // the host's id: the id its note left with
    for (int k = 0; k <= kKept; ++k) {
        press(k, 1000 + k);
        if (k % 32 != 31 && k != kKept) continue;  // a block of 32 keys
        run();
        for (const Event& e : events()) idOf[1000 + e.noteOn.channel * 128 + e.noteOn.pitch] = e.noteOn.noteId;
    }
    ASSERT_EQ(idOf.size(), static_cast<std::size_t>(kKept + 1)) << "the key beyond the limit passes too";
    auto expressed = [&](int hostId) {
        Event e{};
        e.type = Event::kNoteExpressionValueEvent;
        e.noteExpressionValue = {1, hostId, 0.5};
        add(e);
        run();
        return events().empty() ? -1 : events()[0].noteExpressionValue.noteId;
    };
    EXPECT_EQ(expressed(1000), idOf[1000]);
    EXPECT_EQ(expressed(1000 + kKept - 1), idOf[1000 + kKept - 1]);
    EXPECT_EQ(expressed(1000 + kKept), -1) << "beyond the limit";
    lift(key(0).first, 0, key(0).second);
    ASSERT_EQ(run(), (std::vector{off(key(0).first, idOf[1000])}));
    press(kKept + 1, 5000);
    const std::vector<NoteEvent> started = run();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(expressed(5000), started[0].noteId);
    EXPECT_EQ(expressed(1000), -1) << "let go";
    for (int k : {1, kKept / 2, kKept - 1}) EXPECT_EQ(expressed(1000 + k), idOf[1000 + k]) << k;
}

// The plug-in's own note-ons never leave at velocity 0, which a receiver
// takes for a note-off while the plug-in counts the note as sounding: a
// note of a chord at velocity 0 plays at 1.
struct SilentNote {
    const char* name;
    KeyTable table;
    std::vector<MidiNote> mouseChord;  // sent first, unless empty
    std::vector<int> keys;             // then pressed one block each, and lifted
};

KeyTable savedAtZero() {
    KeyTable t = keyTable(KeyboardMode::saved, {{48, {60, 64}}}, /*velocityFromKey=*/false);
    t.keys[48].velocities[0] = 0;
    return t;
}

class SilentNoteTest : public KeyboardTest, public ::testing::WithParamInterface<SilentNote> {};

TEST_P(SilentNoteTest, PlaysAtVelocityOne) {
    sendKeyTable(*point, GetParam().table);
    std::map<int, int> sounding;  // pitch: note-ons less note-offs
    auto take = [&] {
        run();
        for (const Event& e : events()) {
            if (e.type == Event::kNoteOnEvent) {
                EXPECT_GE(e.noteOn.velocity, 1 / 127.0f) << "pitch " << e.noteOn.pitch;
                ++sounding[e.noteOn.pitch];
            }
            if (e.type == Event::kNoteOffEvent) --sounding[e.noteOff.pitch];
        }
    };
    if (!GetParam().mouseChord.empty()) sendChord(*point, GetParam().mouseChord);
    take();
    for (int key : GetParam().keys) {
        press(key, 0);
        take();
        EXPECT_EQ(sounding[60], 1) << "pitch 60 sounds once while key " << key << " is down";
        lift(key, 0);
        take();
    }
    sendStop(*point);
    take();
    for (const auto& [pitch, count] : sounding) EXPECT_EQ(count, 0) << "pitch " << pitch;
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, SilentNoteTest,
    ::testing::Values(
        SilentNote{
            "MouseChordAndAKeyOnItsPitch", keyTable(KeyboardMode::off, {}), {note(60, 0, 0), note(64, 100, 0)}, {60}},
        SilentNote{"MouseChordWithThePitchTwice", keyTable(KeyboardMode::off, {}), {note(60, 0), note(60, 100)}, {}},
        SilentNote{"SavedChord", savedAtZero(), {}, {48}}),
    [](const auto& info) { return std::string(info.param.name); });

// A table message that breaks any rule of its format changes nothing: the
// table before it stays, and so do the chords the keys hold.
struct TableDamage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
};

class KeyTableMessageTest : public KeyboardTest, public ::testing::WithParamInterface<TableDamage> {};

TEST_P(KeyTableMessageTest, IsIgnored) {
    sendKeyTable(*point, triads());
    press(60, 0);
    run();
    // A saved table: were it taken, it would release key 60 and remap 62.
    auto bytes = encodeKeyTable(keyTable(KeyboardMode::saved, {{62, {40}}}));
    GetParam().damage(bytes);
    point->notify(binaryMessage(kKeyTableMessageId, kKeyTableMessageAttr, &bytes).get());
    EXPECT_TRUE(run().empty());
    press(62, 0);
    EXPECT_EQ(run(), (std::vector{on(62, 3), on(65, 4), on(69, 5)}));
}

constexpr std::size_t kKey62 = kKeyTableHeaderSize + 62 * kKeyEntrySize;

INSTANTIATE_TEST_SUITE_P(
    KeyboardTest, KeyTableMessageTest,
    ::testing::Values(
        TableDamage{"Empty", [](auto& b) { b.clear(); }}, TableDamage{"OneByteShort", [](auto& b) { b.pop_back(); }},
        TableDamage{"OneByteLong", [](auto& b) { b.push_back(0); }},
        TableDamage{"MagicSwapped", [](auto& b) { std::swap(b[0], b[1]); }},
        TableDamage{"LaterVersion", [](auto& b) { b[2] = 2; }}, TableDamage{"UnknownMode", [](auto& b) { b[3] = 3; }},
        TableDamage{"UnknownFlag", [](auto& b) { b[4] = 2; }},
        TableDamage{"MappedNotABoolean", [](auto& b) { b[kKey62] = 2; }},
        TableDamage{"NineNotes", [](auto& b) { b[kKey62 + 1] = 9; }},
        TableDamage{"NotesOnAnUnmappedKey", [](auto& b) { b[kKeyTableHeaderSize + 61 * kKeyEntrySize + 1] = 1; }},
        TableDamage{"PitchAbove127", [](auto& b) { b[kKey62 + 2] = 128; }},
        TableDamage{"VelocityAbove127", [](auto& b) { b[kKey62 + 2 + kMaxEnvelopeNotes] = 200; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ATableMessageWithoutItsAttributeIsIgnored) {
    sendKeyTable(*point, triads());
    point->notify(binaryMessage(kKeyTableMessageId, kKeyTableMessageAttr, nullptr).get());
    press(60, 0);
    EXPECT_EQ(run().size(), 3u);
}

// A seeded storm of keys: random offsets, channels and pitches, note-ons
// repeated and note-offs without note-on, tables of every mode with chords
// sharing pitches (saved tables leave the black keys to pass through), mouse
// chords and stops, processing restarts, blocks without samples and blocks
// without an output list or with a list of a few events only, keys with and
// without the host's ids, and 14-bit controller pairs. No channel and pitch
// is started twice at once (while the mode is off a key struck again passes
// again, without an id), no two sounding notes share an id, every note-off
// ends the note its id started, every note-on with an id gets exactly one
// note-off, the second half of a controller pair follows a new first half
// wherever the list had room, and once every key is up and the mouse
// stopped nothing sounds.
class KeyStorm {
public:
    explicit KeyStorm(std::uint32_t seed) : random(seed) {}

    KeyTable table() {
        KeyTable t;
        t.mode = static_cast<KeyboardMode>(pick(0, 2));
        t.velocityFromKey = pick(0, 1) == 1;
        for (std::size_t k = 0; k < t.keys.size(); ++k) {
            KeyChord& key = t.keys[k];
            const bool black = (0x54A >> (k % 12) & 1) != 0;  // C# D# F# G# A#
            key.mapped = t.mode == KeyboardMode::saved && black ? false : pick(0, 9) > 1;
            if (!key.mapped) continue;
            key.count = static_cast<std::uint8_t>(pick(0, 8));
            for (std::uint8_t i = 0; i < key.count; ++i) {
                key.pitches[i] = static_cast<std::uint8_t>(pick(0, 4) == 0 ? pick(0, 127) : pick(55, 70));
                key.velocities[i] = static_cast<std::uint8_t>(pick(0, 127));
            }
        }
        return t;
    }
    Event key(std::int32_t blockSize) {
        const bool down = pick(0, 1) == 1;
        const int channel = pick(0, 50) == 0 ? 16 : pick(0, 3);
        const int pitch = pick(0, 3) == 0 ? pick(0, 127) : pick(55, 66);
        const int offset = pick(0, std::max(blockSize - 1, 0));
        Event e = keyEvent(down, pitch, offset, channel, static_cast<float>(pick(0, 127)) / 127.0f);
        // The host's ids, where it gives them, are small numbers like the
        // plug-in's own (a key no MIDI message can name passes as it came).
        if (channel < 16) (down ? e.noteOn.noteId : e.noteOff.noteId) = pick(0, 2) == 0 ? -1 : pick(0, 40);
        return e;
    }
    std::vector<MidiNote> chord() {
        std::vector<MidiNote> notes(static_cast<std::size_t>(pick(0, 8)));
        for (MidiNote& n : notes) n = note(pick(55, 70), pick(1, 127), pick(0, 3));
        return notes;
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

private:
    std::mt19937 random;
};

// Follows every note through the output by channel and pitch: those with
// an id (the plug-in's own, and keys it passed with the host's id) and
// those without (id -1).
class SoundingNotes {
public:
    void take(const std::vector<Event>& events, KeyboardMode mode) {
        for (const Event& e : events) {
            const bool isOn = e.type == Event::kNoteOnEvent;
            if (!isOn && e.type != Event::kNoteOffEvent) continue;
            const int id = isOn ? e.noteOn.noteId : e.noteOff.noteId;
            // A key's note-on at velocity 0 (or none above it) passing through
            // ends its note, as MIDI sends it; the plug-in's own start theirs.
            const bool starts = isOn && (id >= 0 || e.noteOn.velocity > 0.0f);
            const int channel = isOn ? e.noteOn.channel : e.noteOff.channel;
            const int pitch = isOn ? e.noteOn.pitch : e.noteOff.pitch;
            if (!inRange(channel, pitch, id)) continue;
            const int key = channel * 128 + pitch;
            const auto it = sounding.find(key);
            if (starts) {
                if (it != sounding.end()) {
                    ASSERT_TRUE(id < 0 && mode == KeyboardMode::off) << "channel and pitch started twice: " << key;
                    continue;
                }
                sounding.emplace(key, id);
                if (id >= 0) {
                    ASSERT_TRUE(ids.insert(id).second) << "note id started twice";
                    ++started;
                }
            } else if (it == sounding.end()) {
                ASSERT_LT(id, 0) << "a note-off without its note-on, id " << id;
            } else {
                ASSERT_EQ(it->second, id) << "a note-off ends another note than its id's, at " << key;
                sounding.erase(it);
                ids.erase(id);
            }
        }
    }
    bool silent() const { return sounding.empty(); }
    long started = 0;

private:
    // The plug-in's own notes are always in range; a key out of range passes as it came.
    static bool inRange(int channel, int pitch, int id) {
        const bool in = channel >= 0 && channel < 16 && pitch >= 0 && pitch < 128;
        EXPECT_TRUE(in || id < 0) << "channel " << channel << ", pitch " << pitch;
        return in;
    }
    std::map<int, int> sounding;  // channel * 128 + pitch: the id of the note-on sounding there
    std::set<int> ids;
};

// Follows the first halves of 14-bit controller pairs (0-31) through the
// output: each owes its second half (32-63) until that leaves.
class ControllerPairs {
public:
    void take(const std::vector<Event>& events) {
        for (const Event& e : events) {
            if (e.type != Event::kLegacyMIDICCOutEvent || e.midiCCOut.controlNumber >= 64) continue;
            const int pair = e.midiCCOut.channel * 32 + e.midiCCOut.controlNumber % 32;
            if (e.midiCCOut.controlNumber < 32)
                owing.insert(pair);
            else
                owing.erase(pair);
        }
    }
    bool owes(int channel, int msb) const { return owing.count(channel * 32 + msb) > 0; }

private:
    std::set<int> owing;
};

TEST_F(KeyboardTest, RandomKeysLeaveNothingSoundingAndEndEveryNoteOnce) {
    KeyStorm storm(20261224);
    SoundingNotes sounding;
    host::ProcessBlock big(256, 1024);
    IAudioProcessor& processor = *instance->processor();
    KeyboardMode mode = KeyboardMode::off;  // of the table last sent
    std::set<int> down;                     // channel * 128 + pitch of the keys held down
    ControllerPairs pairs;
    auto process = [&](std::int32_t samples) {
        ASSERT_EQ(big.process(processor, samples), kResultOk);
        big.input().clear();
        big.parameters().clear();
        sounding.take(big.output().all(), mode);
        pairs.take(big.output().all());
    };

    long keyEvents = 0;
    long awkwardBlocks = 0;
    long smallBlocks = 0;
    while (keyEvents < 100000) {
        // The last keys play on one table, so that nothing else ends what they hold.
        const int roll = keyEvents < 98000 ? storm.pick(0, 99) : storm.pick(6, 99);
        if (roll < 3) {
            const KeyTable table = storm.table();
            mode = table.mode;
            sendKeyTable(*point, table);
        }
        if (roll == 3) sendChord(*point, storm.chord());
        if (roll == 4) sendStop(*point);
        if (roll == 5) {
            processor.setProcessing(false);
            processor.setProcessing(true);
        }
        const bool noSamples = roll >= 6 && roll < 9;
        const bool noList = roll >= 8 && roll < 11;
        const bool smallList = roll >= 11 && roll < 21;
        awkwardBlocks += noSamples || noList ? 1 : 0;
        smallBlocks += smallList ? 1 : 0;
        const std::int32_t samples = noSamples ? 0 : storm.pick(1, 256);
        const int capacity = smallList ? storm.pick(0, 6) : 1024;
        big.output().limit(capacity);
        // A pair of controllers now and then: its first half, then its second at the same offset.
        const int pairChannel = storm.pick(0, 1);
        const int msb = storm.pick(0, 2);
        const bool pairSent = storm.pick(0, 3) == 0;
        if (pairSent) {
            const int32 at = storm.pick(0, std::max(samples - 1, 0));
            big.parameters().add(MidiControlParameters::idOf(pairChannel, msb), at, storm.pick(0, 2) / 127.0);
            big.parameters().add(MidiControlParameters::idOf(pairChannel, msb + 32), at, storm.pick(0, 2) / 127.0);
        }
        std::vector<Event> keys;
        for (int n = storm.pick(0, 8); n > 0; --n) keys.push_back(storm.key(samples));
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Event& a, const Event& b) { return a.sampleOffset < b.sampleOffset; });
        for (Event& e : keys) {
            big.input().addEvent(e);
            const int key = e.noteOn.channel * 128 + (e.type == Event::kNoteOnEvent ? e.noteOn.pitch : e.noteOff.pitch);
            if (e.type == Event::kNoteOnEvent && e.noteOn.velocity > 0.0f)
                down.insert(key);
            else
                down.erase(key);
        }
        keyEvents += static_cast<long>(keys.size());
        big.setEventListsPresent(true, !noList);
        process(samples);
        big.setEventListsPresent(true, true);
        if (HasFatalFailure()) return;
        if (pairSent && !noList && big.output().getEventCount() < capacity) {
            ASSERT_FALSE(pairs.owes(pairChannel, msb)) << "a second half missing after controller " << msb;
        }
    }
    big.output().limit(1024);
    // The keys still down let go, and the mouse's chord stopped: a key let
    // go earlier, in whatever block, must not need a second note-off.
    for (int key : down) {
        Event up = keyEvent(false, key % 128, 0, key / 128);
        big.input().addEvent(up);
    }
    process(256);
    sendStop(*point);
    process(256);
    process(256);  // note-offs a full list refused
    EXPECT_TRUE(sounding.silent()) << "notes left sounding";
    EXPECT_GT(smallBlocks, 1000) << "the storm hardly met a small list";
    EXPECT_GT(sounding.started, 10000) << "the storm hardly played";
    EXPECT_GT(awkwardBlocks, 1000) << "the storm hardly met a block without samples or list";
}

}  // namespace
}  // namespace vl::test
