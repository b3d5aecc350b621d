// Strum, humanizing spread and lead placement as a host sees them: events
// captured block by block from the built bundle, at their absolute sample
// positions.
#include <algorithm>
#include <cstring>
#include <map>

#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kRate = 48000.0;
constexpr std::int64_t k30ms = 1440;  // 30 ms at 48 kHz

// A note event at its absolute position: samples since the first block.
struct Timed {
    NoteEvent event;
    std::int64_t at;
};

class StrumTest : public BundleTest {
protected:
    void start(int blockSize) {
        this->blockSize = blockSize;
        instance = makeInstance(false);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance->startProcessing(kRate, 4096));
        point = host::queryRef<IConnectionPoint>(instance->component());
        ASSERT_TRUE(point);
    }
    void TearDown() override {
        point.reset();
        instance.reset();
        BundleTest::TearDown();
    }

    // A key event on "Event In" at an absolute position (queued in order).
    void keyAt(std::int64_t at, bool down, int pitch, int channel = 0) {
        keys.emplace_back(at, keyEvent(down, pitch, 0, channel));
    }
    // Processes blocks until `until` samples have passed since the first
    // block, each with the queued key events that fall in it.
    void runTo(std::int64_t until) {
        while (position < until) {
            block.input().clear();
            while (!keys.empty() && keys.front().first < position + blockSize) {
                Event e = keys.front().second;
                e.sampleOffset = static_cast<int32>(std::max<std::int64_t>(0, keys.front().first - position));
                block.input().addEvent(e);
                keys.erase(keys.begin());
            }
            ASSERT_EQ(block.process(*instance->processor(), blockSize), kResultOk);
            for (const NoteEvent& e : noteEvents(block.output().all()))
                captured.push_back({e, position + e.sampleOffset});
            position += blockSize;
        }
    }
    std::vector<Timed> ons() const {
        std::vector<Timed> out;
        for (const Timed& t : captured)
            if (t.event.on) out.push_back(t);
        return out;
    }
    std::vector<Timed> offs() const {
        std::vector<Timed> out;
        for (const Timed& t : captured)
            if (!t.event.on) out.push_back(t);
        return out;
    }

    std::unique_ptr<host::PluginInstance> instance;
    host::Ref<IConnectionPoint> point;
    host::ProcessBlock block{4096, 256};
    int blockSize = 256;
    std::int64_t position = 0;
    std::vector<Timed> captured;
    std::vector<std::pair<std::int64_t, Event>> keys;
};

struct StrumCase {
    const char* name;
    StrumDirection direction;
    std::vector<std::vector<int>> orders;  // pitch order of each chord, empty: any order
};

class StrumSchedule : public StrumTest, public ::testing::WithParamInterface<std::tuple<StrumCase, int>> {};

// Three chords, each sent at a block boundary and held for 200 ms: note j
// of chord c starts at the chord's start + j x 30 ms, within one sample.
TEST_P(StrumSchedule, NotesStartAtTheirSamplesAcrossBlocks) {
    const auto& [c, size] = GetParam();
    start(size);
    ASSERT_EQ(sendPlaySettings(*point, PlaySettings{30, c.direction, 0, false}), kResultFalse);
    const std::vector<MidiNote> chord{note(64), note(55), note(72), note(60)};
    std::vector<std::int64_t> starts;
    for (int i = 0; i < 3; ++i) {
        // The next block boundary from 200 ms on.
        runTo(static_cast<std::int64_t>(i) * 9600);
        starts.push_back(position);
        sendChord(*point, chord);
    }
    runTo(starts.back() + 9600);
    const auto notes = ons();
    ASSERT_EQ(notes.size(), 12u);
    for (int i = 0; i < 3; ++i) {
        std::vector<int> order;
        for (int j = 0; j < 4; ++j) {
            const Timed& t = notes[static_cast<std::size_t>(4 * i + j)];
            EXPECT_LE(std::llabs(t.at - (starts[static_cast<std::size_t>(i)] + j * k30ms)), 1)
                << "chord " << i << " note " << j << " " << t.event;
            order.push_back(t.event.pitch);
        }
        if (!c.orders.empty()) {
            EXPECT_EQ(order, c.orders[static_cast<std::size_t>(i)]) << "chord " << i;
        }
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<int>{55, 60, 64, 72}));
    }
    // Every chord's notes end when the next chord starts, before its first note.
    for (int i = 0; i < 2; ++i) {
        int endedAtNext = 0;
        for (const Timed& t : offs()) endedAtNext += t.at == starts[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(endedAtNext, 4) << "chord " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, StrumSchedule,
    ::testing::Combine(
        ::testing::Values(
            StrumCase{"Up", StrumDirection::kUp, {{55, 60, 64, 72}, {55, 60, 64, 72}, {55, 60, 64, 72}}},
            StrumCase{"Down", StrumDirection::kDown, {{72, 64, 60, 55}, {72, 64, 60, 55}, {72, 64, 60, 55}}},
            StrumCase{"Alternate", StrumDirection::kAlternate, {{55, 60, 64, 72}, {72, 64, 60, 55}, {55, 60, 64, 72}}},
            StrumCase{"Random", StrumDirection::kRandom, {}}),
        ::testing::Values(32, 256, 4096)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "Block" + std::to_string(std::get<1>(info.param));
    });

class StrumRelease : public StrumTest, public ::testing::WithParamInterface<int> {};

// A stop halfway through a strum of four notes (after 2000 samples, at the
// next block boundary): the unstarted notes never start, each started note
// gets exactly one note-off, with its id, at the stop's block.
TEST_P(StrumRelease, StopMidStrumCancelsTheRestAndEndsTheStarted) {
    start(GetParam());
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    sendChord(*point, {note(60), note(64), note(67), note(72)});
    runTo(2000);
    const std::int64_t stopAt = position;
    const std::size_t started = ons().size();
    ASSERT_GE(started, 1u);
    ASSERT_LT(started, 4u);
    sendStop(*point);
    runTo(stopAt + 8 * k30ms);
    for (const Timed& t : ons()) EXPECT_LT(t.at, stopAt) << "a note-on after the release: " << t.event;
    std::map<int, int> offsPerId;
    for (const Timed& t : offs()) {
        EXPECT_EQ(t.at, stopAt);
        ++offsPerId[t.event.noteId];
    }
    EXPECT_EQ(offsPerId.size(), started);
    for (const Timed& t : ons()) EXPECT_EQ(offsPerId[t.event.noteId], 1) << t.event;
}

// A chord tapped between two blocks (chord and stop before the same block)
// starts what is due in that block and ends it at the block's last sample.
TEST_P(StrumRelease, TapShorterThanABlockEndsWithinIt) {
    start(GetParam());
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    sendChord(*point, {note(60), note(64), note(67), note(72)});
    sendStop(*point);
    runTo(8 * k30ms);
    const auto notes = ons();
    const std::size_t due = std::min<std::size_t>(4, static_cast<std::size_t>((GetParam() - 1) / k30ms + 1));
    ASSERT_EQ(notes.size(), due);
    ASSERT_EQ(offs().size(), due);
    for (const Timed& t : offs()) EXPECT_EQ(t.at, GetParam() - 1);
}

// A new chord while one strums: the started notes end first, the rest of
// the old strum never starts, the new one strums from its own start.
TEST_P(StrumRelease, NewChordReplacesAStrummingOne) {
    start(GetParam());
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    sendChord(*point, {note(60), note(64), note(67), note(72)});
    runTo(2000);
    const std::int64_t changeAt = position;
    const std::size_t started = ons().size();
    sendChord(*point, {note(50), note(53)});
    runTo(changeAt + 4 * k30ms);
    std::vector<int> newNotes;
    for (const Timed& t : ons())
        if (t.at >= changeAt) newNotes.push_back(t.event.pitch);
    EXPECT_EQ(newNotes, (std::vector<int>{50, 53}));
    ASSERT_EQ(offs().size(), started);
    // In the change's block the old notes' note-offs come before any new note-on.
    std::size_t firstNew = 0;
    while (firstNew < captured.size() && !(captured[firstNew].event.on && captured[firstNew].at >= changeAt))
        ++firstNew;
    for (std::size_t i = firstNew; i < captured.size(); ++i) EXPECT_TRUE(captured[i].event.on) << captured[i].event;
}

// The host's transport stopping ends the strum and the sounding notes.
TEST_P(StrumRelease, TransportStopEndsEverything) {
    start(GetParam());
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    block.context().state |= ProcessContext::kPlaying;
    sendChord(*point, {note(60), note(64), note(67), note(72)});
    runTo(2000);
    const std::int64_t stopAt = position;
    const std::size_t started = ons().size();
    block.context().state &= ~ProcessContext::kPlaying;
    runTo(stopAt + 8 * k30ms);
    EXPECT_EQ(ons().size(), started);
    EXPECT_EQ(offs().size(), started);
    for (const Timed& t : offs()) EXPECT_EQ(t.at, stopAt);
}

// Deactivation, and also stopping processing, forgets the unstarted notes;
// the started ones end in the first block after the processor resumes.
TEST_P(StrumRelease, DeactivationOrStoppingProcessingEndsEverything) {
    for (const bool processingOnly : {false, true}) {
        SCOPED_TRACE(processingOnly ? "setProcessing" : "setActive");
        start(GetParam());
        position = 0;
        captured.clear();
        sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
        sendChord(*point, {note(60), note(64), note(67), note(72)});
        runTo(2000);
        const std::size_t started = ons().size();
        ASSERT_GE(started, 1u);
        if (processingOnly) {
            instance->processor()->setProcessing(false);
            instance->processor()->setProcessing(true);
        } else {
            ASSERT_EQ(instance->component()->setActive(false), kResultOk);
            ASSERT_EQ(instance->component()->setActive(true), kResultOk);
        }
        const std::int64_t resumeAt = position;
        runTo(resumeAt + 8 * k30ms);
        EXPECT_EQ(ons().size(), started);
        ASSERT_EQ(offs().size(), started);
        for (const Timed& t : offs()) EXPECT_EQ(t.at, resumeAt);
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, StrumRelease, ::testing::Values(32, 256, 4096));

// Keys strum as the mouse's chords do, from the key's own offset, and a
// key's note-off ends exactly what it started: key 60 (60 64 67 72) down at
// 37 and up at 2000 starts 60 and 64 (37 and 1477), ends both at 2000, and
// never starts 67 or 72.
TEST_P(StrumRelease, AKeyStrumsFromItsOffsetAndItsReleaseCancelsTheRest) {
    start(GetParam());
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {60, 64, 67, 72}}}));
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    keyAt(37, true, 60, 2);
    keyAt(2000, false, 60, 2);
    runTo(8 * k30ms);
    std::vector<std::pair<int, std::int64_t>> started;
    std::vector<std::pair<int, std::int64_t>> ended;
    for (const Timed& t : ons()) started.emplace_back(t.event.pitch, t.at);
    for (const Timed& t : offs()) ended.emplace_back(t.event.pitch, t.at);
    EXPECT_EQ(started, (std::vector<std::pair<int, std::int64_t>>{{60, 37}, {64, 37 + k30ms}}));
    EXPECT_EQ(ended, (std::vector<std::pair<int, std::int64_t>>{{60, 2000}, {64, 2000}}));
}

// A pitch the mouse's chord holds and a strumming key shares keeps
// sounding when the key lets go before or after reaching it; it ends with
// its last holder, the mouse's stop.
TEST_P(StrumRelease, ASharedPitchEndsWithItsLastHolder) {
    start(GetParam());
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {60, 64, 67}}}));
    sendPlaySettings(*point, PlaySettings{30, StrumDirection::kUp, 0, false});
    sendChord(*point, {note(64)});
    keyAt(100, true, 60);
    keyAt(2000, false, 60);  // 60 and 64 started, 67 not
    runTo(8 * k30ms);
    std::vector<int> started;
    std::vector<int> ended;
    for (const Timed& t : ons()) started.push_back(t.event.pitch);
    for (const Timed& t : offs()) ended.push_back(t.event.pitch);
    EXPECT_EQ(started, (std::vector<int>{64, 60})) << "64 sounds once, for both holders";
    EXPECT_EQ(ended, (std::vector<int>{60}));
    sendStop(*point);
    runTo(position + GetParam());
    ASSERT_EQ(offs().size(), 2u);
    EXPECT_EQ(offs().back().event.pitch, 64);
}

// The lead placement follows every chord in the order it sounds, from keys
// and from the mouse alike.
TEST_F(StrumTest, LeadFollowsKeysAndTheMouseAlike) {
    start(256);
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {72, 76, 79}}, {65, {77, 81, 84}}}));
    sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, 0, true});
    keyAt(0, true, 60);
    keyAt(100, false, 60);
    keyAt(300, true, 65);
    keyAt(400, false, 65);
    runTo(512);
    sendChord(*point, {note(67), note(71), note(74)});
    runTo(1024);
    std::vector<int> started;
    for (const Timed& t : ons()) started.push_back(t.event.pitch);
    // As built; F from 72 76 79 costs 0+1+2 at 72 77 81; G from there costs
    // 6 at 71 74 79 and at 74 79 83, the lower wins.
    EXPECT_EQ(started, (std::vector<int>{72, 76, 79, 72, 77, 81, 71, 74, 79}));
}

// A key's chord played while lead is off makes the lead start afresh, as
// the mouse's does: the next chord with lead on sounds as built, where led
// from F (77 81 84) it would be 76 79 84.
TEST_F(StrumTest, AKeysChordWithLeadOffMakesTheLeadStartAfresh) {
    start(256);
    sendKeyTable(*point, keyTable(KeyboardMode::chords, {{60, {72, 76, 79}}, {65, {77, 81, 84}}}));
    const auto lead = [&](bool on) { sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, 0, on}); };
    lead(true);
    keyAt(0, true, 65);
    keyAt(100, false, 65);
    runTo(256);
    lead(false);
    keyAt(300, true, 60);
    keyAt(400, false, 60);
    runTo(512);
    lead(true);
    keyAt(600, true, 60);
    keyAt(700, false, 60);
    runTo(768);
    std::vector<int> started;
    for (const Timed& t : ons()) started.push_back(t.event.pitch);
    EXPECT_EQ(started, (std::vector<int>{77, 81, 84, 72, 76, 79, 72, 76, 79}));
}

// A block's events leave in time order: the strummed notes (5 ms apart:
// 0, 240, 480) among the controllers (100, 300, 600) and an event passed
// through (400).
TEST_F(StrumTest, StrummedNotesLeaveInTimeOrderWithControllersAndPassedEvents) {
    start(1024);
    auto mapping = host::queryRef<IMidiMapping>(instance->controller());
    ASSERT_TRUE(mapping);
    sendPlaySettings(*point, PlaySettings{5, StrumDirection::kUp, 0, false});
    sendChord(*point, {note(60), note(64), note(67)});
    addControllers(*mapping, block.parameters(), {{0, 1, 10, 100}, {0, 1, 20, 300}, {0, 1, 30, 600}});
    Event passed = keyEvent(true, 50, 400, 5);
    block.input().addEvent(passed);
    ASSERT_EQ(block.process(*instance->processor(), 1024), kResultOk);
    std::vector<std::pair<int, int>> order;  // event type, offset
    for (const Event& e : block.output().all()) order.emplace_back(e.type, e.sampleOffset);
    const std::vector<std::pair<int, int>> expected = {
        {Event::kNoteOnEvent, 0},           {Event::kLegacyMIDICCOutEvent, 100},
        {Event::kNoteOnEvent, 240},         {Event::kLegacyMIDICCOutEvent, 300},
        {Event::kNoteOnEvent, 400},         {Event::kNoteOnEvent, 480},
        {Event::kLegacyMIDICCOutEvent, 600}};
    EXPECT_EQ(order, expected);
}

// Every spread: each note's delay from its chord's start lies in 0..spread.
TEST_F(StrumTest, HumanizeDelaysEveryNoteInsideTheSpread) {
    start(256);
    for (int spread : {5, 30}) {
        sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, static_cast<std::uint8_t>(spread), false});
        const std::int64_t range = spread * 48;
        std::int64_t highest = 0;
        for (int i = 0; i < 20; ++i) {
            captured.clear();
            const std::int64_t chordAt = position;
            sendChord(*point, {note(48), note(52), note(55), note(60), note(64), note(67), note(71), note(74)});
            runTo(chordAt + range + 256);
            ASSERT_EQ(ons().size(), 8u);
            for (const Timed& t : ons()) {
                EXPECT_GE(t.at - chordAt, 0);
                EXPECT_LE(t.at - chordAt, range) << spread << " ms";
                highest = std::max(highest, t.at - chordAt);
            }
        }
        EXPECT_GT(highest, range / 2) << "160 notes, none moved past half the spread";
    }
}

// No strum and no spread, whatever the direction: exactly the events of a
// processor that never got play settings, for chords, stops and taps.
TEST_F(StrumTest, ZeroTimeAndSpreadEqualThePlainOutput) {
    for (StrumDirection d :
         {StrumDirection::kUp, StrumDirection::kDown, StrumDirection::kAlternate, StrumDirection::kRandom}) {
        std::vector<Event> streams[2];
        for (int withSettings = 0; withSettings < 2; ++withSettings) {
            auto plain = makeInstance(false);
            ASSERT_TRUE(plain && plain->startProcessing(kRate, 512));
            auto to = host::queryRef<IConnectionPoint>(plain->component());
            if (withSettings == 1) sendPlaySettings(*to, PlaySettings{0, d, 0, false});
            host::ProcessBlock b;
            auto step = [&] {
                b.process(*plain->processor(), 256);
                const auto& all = b.output().all();
                streams[withSettings].insert(streams[withSettings].end(), all.begin(), all.end());
            };
            sendChord(*to, {note(64, 90), note(55, 80, 2), note(72, 127)});
            step();
            step();
            sendChord(*to, {note(60), note(67)});
            sendStop(*to);
            step();
            sendChord(*to, {note(62)});
            step();
            sendStop(*to);
            step();
        }
        ASSERT_EQ(streams[0].size(), streams[1].size());
        ASSERT_FALSE(streams[0].empty());
        for (std::size_t i = 0; i < streams[0].size(); ++i)
            EXPECT_EQ(std::memcmp(&streams[0][i], &streams[1][i], sizeof(Event)), 0) << "event " << i;
    }
}

// Settings out of range, or of the wrong size, are ignored: the last good
// settings stay.
TEST_F(StrumTest, InvalidSettingsChangeNothing) {
    start(256);
    sendPlaySettings(*point, PlaySettings{10, StrumDirection::kUp, 0, false});
    const std::vector<std::vector<std::uint8_t>> bad = {
        {105, 0, 0, 0}, {10, 4, 0, 0}, {10, 0, 31, 0}, {10, 0, 0, 2}, {10, 0, 0}, {10, 0, 0, 0, 0}, {}};
    for (const auto& bytes : bad)
        point->notify(binaryMessage(kPlaySettingsMessageId, kPlaySettingsMessageAttr, &bytes).get());
    point->notify(binaryMessage(kPlaySettingsMessageId, kPlaySettingsMessageAttr, nullptr).get());
    sendChord(*point, {note(60), note(64)});
    runTo(2048);
    const auto notes = ons();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].at - notes[0].at, 480);  // still 10 ms
}

// With lead on, the processor places each chord near the one before, from
// the editor's chords as built; the first chord, and the first after a
// pause of 4 s, sound as built.
TEST_F(StrumTest, LeadPlacesChordsAfterTheFirstAndAfterAPause) {
    start(512);
    sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, 0, true});
    auto play = [&](std::vector<MidiNote> chord, std::int64_t holdSamples) {
        captured.clear();
        sendChord(*point, chord);
        runTo(position + 512);
        std::vector<int> pitches;
        for (const Timed& t : ons()) pitches.push_back(t.event.pitch);
        sendStop(*point);
        runTo(position + holdSamples);
        return pitches;
    };
    EXPECT_EQ(play({note(64), note(55), note(72)}, 512), (std::vector<int>{64, 55, 72}));  // first: as built
    EXPECT_EQ(play({note(65), note(69), note(72)}, 512), (std::vector<int>{60, 65, 69}));
    EXPECT_EQ(play({note(67), note(71), note(74)}, 3 * 48000), (std::vector<int>{59, 62, 67}));
    // 3 s of quiet: still led.
    EXPECT_EQ(play({note(72), note(76), note(79)}, 4 * 48000 + 512), (std::vector<int>{60, 64, 67}));
    // 4 s of quiet: as built again.
    EXPECT_EQ(play({note(72), note(76), note(79)}, 512), (std::vector<int>{72, 76, 79}));
    EXPECT_EQ(play({note(77), note(81), note(84)}, 512), (std::vector<int>{72, 77, 81}));
    // Lead off, then on again: the first chord with it on sounds as built.
    sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, 0, false});
    EXPECT_EQ(play({note(60), note(64), note(67)}, 512), (std::vector<int>{60, 64, 67}));
    sendPlaySettings(*point, PlaySettings{0, StrumDirection::kUp, 0, true});
    EXPECT_EQ(play({note(77), note(81), note(84)}, 512), (std::vector<int>{77, 81, 84}));
    EXPECT_EQ(play({note(67), note(71), note(74)}, 512), (std::vector<int>{74, 79, 83}))
        << "74 79 83 and 79 83 86 both move 6: the lower";
}

}  // namespace
}  // namespace vl::test
