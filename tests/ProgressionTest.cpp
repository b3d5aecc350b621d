// Follow mode as a host sees it: the saved chords played in time with a
// scripted transport, block by block, from the built bundle. Every event is
// kept at its absolute sample (samples since the first block).
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "choices/StateCodec.h"
#include "controller/VSTController.h"
#include "hosts/common/HostMemoryStream.h"
#include "processor/Progression.h"
#include "processor/ProgressionOutputs.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

const std::vector<int> kC{60, 64, 67};
const std::vector<int> kF{65, 69, 72};
const std::vector<int> kG{67, 71, 74};

struct Timed {
    bool on;
    int pitch;
    std::int64_t at;

    friend bool operator==(const Timed&, const Timed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Timed& t) {
        return os << (t.on ? "on " : "off ") << t.pitch << " @" << t.at;
    }
};

// The events of a chord's notes at one sample, in the chord's order.
std::vector<Timed> chordAt(bool on, const std::vector<int>& pitches, std::int64_t at) {
    std::vector<Timed> out;
    for (int p : pitches) out.push_back({on, p, at});
    return out;
}
std::vector<Timed> operator+(std::vector<Timed> a, const std::vector<Timed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Chord {
    std::vector<int> pitches;
    int beats;
};

// The host's transport as the script sets it before each block.
struct Transport {
    bool playing = true;
    double tempo = 120.0;
    double beats = 0.0;  // the musical position of the next block
    bool musicValid = true;
    bool tempoValid = true;
};

class ProgressionTest : public BundleTest {
protected:
    void TearDown() override {
        point.reset();
        instance.reset();
        BundleTest::TearDown();
    }

    void open(double sampleRate = 48000.0, bool connect = false) {
        rate = sampleRate;
        instance = makeInstance(connect);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance->startProcessing(rate, 4096));
        point = host::queryRef<IConnectionPoint>(instance->component());
        ASSERT_TRUE(point);
    }

    static std::vector<std::uint8_t> progressionBytes(const std::vector<Chord>& chords, bool follow) {
        ChoiceState choices;
        choices.follow = follow;
        for (const Chord& c : chords) {
            SavedChord saved;
            for (int p : c.pitches) saved.notes.push_back(note(p));
            saved.beats = static_cast<std::uint8_t>(c.beats);
            choices.savedChords.push_back(saved);
        }
        return encodeProgression(choices);
    }
    // The progression as the controller sends it.
    void progression(const std::vector<Chord>& chords, bool follow = true) {
        const auto bytes = progressionBytes(chords, follow);
        point->notify(binaryMessage(kProgressionMessageId, kProgressionMessageAttr, &bytes).get());
    }

    // One block of `samples` at the transport's position; the position then
    // moves on as a host's clock does.
    void play(int samples) {
        ProcessContext& c = block.context();
        c.sampleRate = rate;
        c.tempo = transport.tempo;
        c.projectTimeMusic = transport.beats;
        c.state = (transport.playing ? ProcessContext::kPlaying : 0u) |
                  (transport.musicValid ? ProcessContext::kProjectTimeMusicValid : 0u) |
                  (transport.tempoValid ? ProcessContext::kTempoValid : 0u);
        ASSERT_EQ(block.process(*instance->processor(), samples), kResultOk);
        for (const NoteEvent& e : noteEvents(block.output().all()))
            events.push_back({e.on, e.pitch, clock + e.sampleOffset});
        block.outputParameters().forEachLast([&](ParamID id, ParamValue value) { outputs[id] = value; });
        clock += samples;
        if (transport.playing) transport.beats += samples * transport.tempo / 60.0 / rate;
    }
    // Blocks of `blockSize` until `until` samples have passed since the first.
    void runTo(std::int64_t until, int blockSize = 512) {
        while (clock < until) play(static_cast<int>(std::min<std::int64_t>(blockSize, until - clock)));
    }
    // The first sample at or after musical position `beats` of a transport
    // that started at 0 and kept `tempo`.
    std::int64_t sampleOf(double beats, double tempo = 120.0) const {
        return static_cast<std::int64_t>(std::ceil(beats * 60.0 / tempo * rate - 1e-6));
    }
    // After the transport stops: every note-on had exactly one note-off.
    void expectEveryNoteEnded() {
        transport.playing = false;
        play(64);
        std::map<int, int> sounding;
        for (const Timed& t : events) {
            sounding[t.pitch] += t.on ? 1 : -1;
            EXPECT_GE(sounding[t.pitch], 0) << "a note-off without its note-on: " << t;
            EXPECT_LE(sounding[t.pitch], 1) << "a note struck twice: " << t;
        }
        for (const auto& [pitch, count] : sounding) EXPECT_EQ(count, 0) << "pitch " << pitch << " left sounding";
    }
    std::uint32_t outputStep(ParamID id) const {
        const auto it = outputs.find(id);
        if (it == outputs.end()) return 0;
        for (const OutputParameter& parameter : kProgressionOutputs)
            if (parameter.id == id) return parameter.plain(it->second);
        return 0;
    }

    double rate = 48000.0;
    std::unique_ptr<host::PluginInstance> instance;
    host::Ref<IConnectionPoint> point;
    host::ProcessBlock block{4096, 1024};
    Transport transport;
    std::vector<Timed> events;
    std::map<ParamID, ParamValue> outputs;  // the last value of each, as a host hands them on
    std::int64_t clock = 0;
};

// C (4 beats), F (2), G (2), looped: each span's chord starts at the first
// sample of its span, where the chord before ends, whatever the block size.
struct TimingCase {
    double rate;
    double tempo;
    int blockSize;
};

class ProgressionTiming : public ProgressionTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ProgressionTiming, EveryChordStartsAndEndsAtItsSpansFirstSample) {
    const TimingCase c = GetParam();
    open(c.rate);
    progression({{kC, 4}, {kF, 2}, {kG, 2}});
    transport.tempo = c.tempo;
    runTo(sampleOf(17.0, c.tempo), c.blockSize);

    const struct {
        double beat;
        const std::vector<int>* ends;
        const std::vector<int>* starts;
    } spans[] = {{0, nullptr, &kC}, {4, &kC, &kF},  {6, &kF, &kG}, {8, &kG, &kC},
                 {12, &kC, &kF},    {14, &kF, &kG}, {16, &kG, &kC}};
    std::size_t next = 0;
    for (const auto& span : spans) {
        SCOPED_TRACE(span.beat);
        const std::int64_t at = sampleOf(span.beat, c.tempo);
        std::vector<Timed> expected;
        if (span.ends != nullptr) expected = chordAt(false, *span.ends, at);
        expected = expected + chordAt(true, *span.starts, at);
        ASSERT_LE(next + expected.size(), events.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Timed& got = events[next + i];
            EXPECT_EQ(got.on, expected[i].on) << got;
            EXPECT_EQ(got.pitch, expected[i].pitch) << got;
            EXPECT_LE(std::llabs(got.at - at), 1) << got << " for a span starting at " << at;
        }
        next += expected.size();
    }
    EXPECT_EQ(next, events.size()) << "nothing else";
    if (c.rate == 48000.0 && c.tempo == 120.0) {
        // 24000 samples a beat: the starts fall on whole samples.
        std::vector<std::int64_t> onsets;
        for (const Timed& t : events)
            if (t.on && t.pitch != 67 && (onsets.empty() || onsets.back() != t.at)) onsets.push_back(t.at);
        EXPECT_EQ(onsets, (std::vector<std::int64_t>{0, 96000, 144000, 192000, 288000, 336000, 384000}));
    }
    expectEveryNoteEnded();
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProgressionTiming,
                         ::testing::Values(TimingCase{48000.0, 120.0, 1}, TimingCase{48000.0, 120.0, 64},
                                           TimingCase{48000.0, 120.0, 4096}, TimingCase{44100.0, 97.0, 1},
                                           TimingCase{44100.0, 97.0, 64}, TimingCase{44100.0, 97.0, 4096}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "Hz" +
                                    std::to_string(static_cast<int>(info.param.tempo)) + "Bpm" +
                                    std::to_string(info.param.blockSize);
                         });

// What the transport does, and what follow mode then plays: C (4 beats),
// F (2), G (2) at 120 BPM and 48 kHz (24000 samples a beat), in blocks of 512.
struct TransportCase {
    const char* name;
    std::function<void(ProgressionTest&)> script;
    std::vector<Timed> expected;
};

class ProgressionTransport : public ProgressionTest, public ::testing::WithParamInterface<TransportCase> {
public:
    using ProgressionTest::play;
    using ProgressionTest::progression;
    using ProgressionTest::runTo;
    Transport& host() { return transport; }
    IConnectionPoint& processor() { return *point; }
    std::int64_t now() const { return clock; }
    host::ProcessBlock& lists() { return block; }
};

const std::vector<Chord> kCFG{{kC, 4}, {kF, 2}, {kG, 2}};

const TransportCase kTransportCases[] = {
    {"StartInsideASpan",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().beats = 5.0;  // inside F's span, one beat before G's
         p.runTo(30000);
     },
     chordAt(true, kF, 0) + chordAt(false, kF, 24000) + chordAt(true, kG, 24000)},
    {"ALocateBackwardsStrikesThePositionsChordAgain",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(512 * 20);
         p.host().beats = 1.0;  // still C's span: struck again
         p.runTo(512 * 21);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 10240) + chordAt(true, kC, 10240)},
    {"ACycleWrapEndsTheSpanAtTheWrap",
     [](ProgressionTest& t) {
         // The host loops beats 2..6: G's span is never reached.
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().beats = 5.0;
         p.play(24000);  // to beat 6 exactly, the loop's end
         p.host().beats = 2.0;
         p.play(512);
     },
     chordAt(true, kF, 0) + chordAt(false, kF, 24000) + chordAt(true, kC, 24000)},
    {"AStopEndsTheChordAtOffsetZero",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(1024);
         p.host().playing = false;
         p.runTo(4096);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 1024)},
    {"ATempoChangeBetweenBlocksIsFollowed",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(48000);  // two beats at 120
         p.host().tempo = 60.0;
         p.runTo(48000 + 96000 + 1024);  // two more at 60: F at beat 4
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 144000) + chordAt(true, kF, 144000)},
    {"NoTempoPlaysNothing",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().tempoValid = false;
         p.runTo(200000);
     },
     {}},
    {"NoMusicalTimePlaysNothing",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().musicValid = false;
         p.runTo(200000);
     },
     {}},
    {"MusicalTimeLostWhilePlayingEndsTheChord",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(1024);
         p.host().musicValid = false;
         p.runTo(200000);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 1024)},
    {"FollowTurnedOffWhilePlaying",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(2048);
         p.progression(kCFG, false);
         p.runTo(200000);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 2048)},
    {"AnEmptyProgressionPlaysNothing",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.progression({});
         p.runTo(100000);
     },
     {}},
    {"AChangedChordAtThePositionTakesOverAtTheNextBlock",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(2048);
         p.progression({{kG, 4}, {kF, 2}, {kG, 2}});  // G where C was
         p.runTo(4096);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 2048) + chordAt(true, kG, 2048)},
    {"AChangeThatKeepsThePositionsChordLetsItSound",
     [](ProgressionTest& t) {
         // C lengthened to 6 beats and a chord put before the end: C goes on,
         // and F starts at beat 6 in place of 4.
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(2048);
         p.progression({{kC, 6}, {kF, 2}, {kG, 2}});
         p.runTo(150000);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 144000) + chordAt(true, kF, 144000)},
    {"AChordDeletedBeforeThePositionMovesTheLaterSpans",
     [](ProgressionTest& t) {
         // At beat 5 in F; C deleted: F's span is now beats 0..2, G's 2..4,
         // so beat 5 is in F's again (the loop's second pass): F goes on.
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().beats = 5.0;
         p.runTo(2048);
         p.progression({{kF, 2}, {kG, 2}});
         p.runTo(26000);
     },
     chordAt(true, kF, 0) + chordAt(false, kF, 24000) + chordAt(true, kG, 24000)},
    {"TheSameChordTwiceIsStruckAgain",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.progression({{kC, 1}, {kC, 1}});
         p.runTo(24000 + 512);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 24000) + chordAt(true, kC, 24000)},
    {"BeforeTheProjectsStartNothingSounds",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().beats = -0.5;  // a count-in: the progression starts at musical time 0
         p.runTo(13000);
     },
     chordAt(true, kC, 12000)},
    {"ABlockWithoutAnOutputListIsNoJump",
     [](ProgressionTest& t) {
         // Nothing can leave in it, but the song goes on through it: C sounds
         // on unbroken, and F, whose span starts inside it, starts at once.
         auto& p = static_cast<ProgressionTransport&>(t);
         p.runTo(2048);
         p.lists().setEventListsPresent(true, false);
         p.play(512);
         p.lists().setEventListsPresent(true, true);
         p.runTo(95744);
         p.lists().setEventListsPresent(true, false);
         p.play(512);  // beat 4, F's start, at 96000
         p.lists().setEventListsPresent(true, true);
         p.runTo(97280);
     },
     chordAt(true, kC, 0) + chordAt(false, kC, 96256) + chordAt(true, kF, 96256)},
    {"AMouseChordSharesItsPitchesWithTheProgressions",
     [](ProgressionTest& t) {
         auto& p = static_cast<ProgressionTransport&>(t);
         p.host().beats = 3.0;
         sendChord(p.processor(), {note(64), note(65)});  // E with C, F with F
         p.runTo(30000);                                  // F from beat 4, at 24000
         sendStop(p.processor());
         p.runTo(30512);
     },
     // E sounds once, from the mouse, and ends with its last holder; so does F.
     chordAt(true, {64, 65}, 0) + chordAt(true, {60, 67}, 0) + chordAt(false, {60, 67}, 24000) +
         chordAt(true, {69, 72}, 24000) + chordAt(false, {64}, 30000)},
};

TEST_P(ProgressionTransport, PlaysWhatTheTransportSays) {
    open();
    progression(kCFG);
    GetParam().script(*this);
    EXPECT_EQ(events, GetParam().expected);
    expectEveryNoteEnded();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressionTransport, ::testing::ValuesIn(kTransportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 1-beat span at 240 BPM (12000 samples) with a strum of 30 ms (1440
// samples) between notes: the eight notes fit and the next chord starts on
// time; with 100 ms they do not, and the span's end cuts the strum as a
// release does: the notes not yet started never start.
// Each note of a saved chord plays on its own channel with its own velocity;
// a changed progression whose chord at the position differs only in one
// note's channel is another chord, struck anew.
TEST_F(ProgressionTest, EveryNotePlaysOnItsChannel) {
    open();
    const std::vector<MidiNote> notes{note(60, 90, 3), note(64, 80, 12), note(67, 70, 0), note(72, 60, 15),
                                      note(76, 50, 7)};
    auto send = [&](const std::vector<MidiNote>& chord) {
        ChoiceState choices;
        choices.follow = true;
        choices.savedChords.push_back(SavedChord{});
        choices.savedChords[0].notes = chord;
        const auto bytes = encodeProgression(choices);
        point->notify(binaryMessage(kProgressionMessageId, kProgressionMessageAttr, &bytes).get());
    };
    auto starts = [&] {
        std::vector<MidiNote> started;
        for (const Event& e : block.output().all())
            if (e.type == Event::kNoteOnEvent)
                started.push_back(
                    note(e.noteOn.pitch, static_cast<int>(std::lround(e.noteOn.velocity * 127.0f)), e.noteOn.channel));
        return started;
    };
    send(notes);
    play(512);
    EXPECT_EQ(starts(), notes);
    send(notes);
    play(512);
    EXPECT_TRUE(starts().empty()) << "the same chord sounds on";
    std::vector<MidiNote> moved = notes;
    moved[3].channel = 14;
    send(moved);
    play(512);
    EXPECT_EQ(starts(), moved);
    expectEveryNoteEnded();
}

TEST_F(ProgressionTest, AStrumLongerThanItsSpanEndsAtTheSpansEnd) {
    const std::vector<int> eight{48, 52, 55, 59, 62, 65, 69, 72};
    for (const int strumMs : {30, 100}) {
        SCOPED_TRACE(strumMs);
        events.clear();
        clock = 0;
        transport = Transport{};
        open();
        sendPlaySettings(*point, PlaySettings{static_cast<std::uint8_t>(strumMs), StrumDirection::kUp, 0, false});
        progression({{eight, 1}, {{40}, 1}});
        transport.tempo = 240.0;
        runTo(12000 + 512, 256);
        const std::int64_t step = strumMs * 48;
        std::vector<Timed> expected;
        for (std::size_t i = 0; i < eight.size(); ++i)
            if (static_cast<std::int64_t>(i) * step < 12000)
                expected.push_back({true, eight[i], static_cast<std::int64_t>(i) * step});
        const std::vector<Timed> started = expected;
        for (const Timed& t : started) expected.push_back({false, t.pitch, 12000});
        expected.push_back({true, 40, 12000});
        EXPECT_EQ(events, expected);
        expectEveryNoteEnded();
        instance.reset();
    }
}

// A tempo that ramps within blocks (60 to 180 BPM in the first second, on
// up): the host's positions run ahead of what each block's tempo foresees,
// which is no jump, so C sounds on unbroken; F starts where beat 4 falls,
// t + t^2 = 4 (74956 samples), as near as the tempo at its block's start says.
TEST_F(ProgressionTest, ATempoRampWithinBlocksIsNoJump) {
    open();
    progression({{kC, 4}, {kF, 2}, {kG, 2}});
    while (clock < 80000) {
        const double t = static_cast<double>(clock) / rate;
        transport.tempo = 60.0 * (1.0 + 2.0 * t);
        transport.beats = t + t * t;
        play(4096);
    }
    ASSERT_EQ(events.size(), 9u) << ::testing::PrintToString(events);
    EXPECT_EQ(std::vector<Timed>(events.begin(), events.begin() + 3), chordAt(true, kC, 0));
    const std::int64_t change = events[3].at;
    EXPECT_EQ(std::vector<Timed>(events.begin() + 3, events.end()),
              chordAt(false, kC, change) + chordAt(true, kF, change));
    EXPECT_LE(std::llabs(change - 74956), 16) << change;
}

// A tempo or a musical position that no song has (no number, none, or one
// far beyond any host's) is no musical time: follow mode plays nothing and
// says so, and a good context plays again at once.
TEST_F(ProgressionTest, ATempoOrPositionNoSongHasIsNoMusicalTime) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double tempo;
        double beats;
    } cases[] = {
        {"tempo NaN", nan, 0.0},
        {"tempo 0", 0.0, 0.0},
        {"tempo -120", -120.0, 0.0},
        {"tempo inf", inf, 0.0},
        {"tempo 1e9", 1.0e9, 0.0},
        {"position NaN", 120.0, nan},
        {"position -inf", 120.0, -inf},
        {"position 1e15", 120.0, 1.0e15},
        {"position -1e15", 120.0, -1.0e15},
        {"position 1e300", 120.0, 1.0e300},
    };
    open();
    progression(kCFG);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        transport.tempo = c.tempo;
        transport.beats = c.beats;
        play(512);
        play(512);
        EXPECT_EQ(events, std::vector<Timed>{});
        EXPECT_EQ(outputStep(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kNoMusicalTime));
    }
    transport = Transport{};
    const std::int64_t good = clock;
    play(512);
    EXPECT_EQ(events, chordAt(true, kC, good));
    expectEveryNoteEnded();
}

// The output parameters: the saved chord that sounds (its place + 1) from
// the sample its span starts, and follow mode's state.
TEST_F(ProgressionTest, ReportsTheSoundingChordAndTheFollowState) {
    open();
    progression(kCFG, false);
    play(512);
    EXPECT_EQ(outputStep(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kIdle));
    progression(kCFG);
    transport.playing = false;
    play(512);
    EXPECT_EQ(outputStep(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kStopped));
    EXPECT_EQ(outputStep(kSoundingChordParamId), 0u);

    transport.playing = true;
    transport.beats = 3.99;
    play(512);  // beat 4 falls in this block, at sample 240
    EXPECT_EQ(outputStep(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kPlaying));
    EXPECT_EQ(outputStep(kSoundingChordParamId), 2u) << "F, the second";
    IParamValueQueue* chordQueue = nullptr;
    for (int32 q = 0; q < block.outputParameters().getParameterCount(); ++q)
        if (block.outputParameters().getParameterData(q)->getParameterId() == kSoundingChordParamId)
            chordQueue = block.outputParameters().getParameterData(q);
    ASSERT_NE(chordQueue, nullptr);
    ASSERT_EQ(chordQueue->getPointCount(), 2);
    int32 offset = -1;
    ParamValue value = -1.0;
    ASSERT_EQ(chordQueue->getPoint(1, offset, value), kResultOk);
    EXPECT_EQ(offset, 240);

    transport.tempoValid = false;
    play(512);
    EXPECT_EQ(outputStep(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kNoMusicalTime));
    EXPECT_EQ(outputStep(kSoundingChordParamId), 0u);
}

// A host that restores only the component's state: its progression and
// follow mode play, through the same path as the controller's messages.
TEST_F(ProgressionTest, TheComponentsStateBringsTheProgression) {
    open();
    ChoiceState saved = defaultChoices(compiledInScaleShapes());
    saved.follow = true;
    saved.savedChords = {SavedChord{"G", {note(67), note(71)}, 2}, SavedChord{"C", {note(60)}, 1}};
    auto stream = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(encodeState(saved)));
    ASSERT_EQ(instance->component()->setState(stream.get()), kResultOk);
    runTo(48000 + 512);
    EXPECT_EQ(events, chordAt(true, {67, 71}, 0) + chordAt(false, {67, 71}, 48000) + chordAt(true, {60}, 48000));
}

// The controller sends the progression as the model changes it, and takes
// the output values a host hands on; a value out of range changes nothing.
TEST_F(ProgressionTest, TheControllerSendsTheProgressionAndReceivesTheReports) {
    open(48000.0, /*connect=*/true);
    auto* controller = pluginObject<VSTController>(instance->controller());
    ASSERT_NE(controller, nullptr);
    ChoiceModel& model = controller->getChoices();
    ASSERT_TRUE(model.addSavedChord("C", {note(60)}, 1));
    ASSERT_TRUE(model.addSavedChord("E", {note(64)}, 1));
    runTo(512);
    EXPECT_TRUE(events.empty()) << "follow mode is off";
    ASSERT_TRUE(model.setFollow(true));
    runTo(24000 + 512);
    EXPECT_EQ(events, (std::vector<Timed>{{true, 60, 512}, {false, 60, 24000}, {true, 64, 24000}}));

    const OutputValues& shown = controller->getContext().getOutputs();
    for (const auto& [id, value] : outputs)
        EXPECT_EQ(instance->controller()->setParamNormalized(id, value), kResultTrue);
    EXPECT_EQ(shown.value(kSoundingChordParamId), 2u);
    EXPECT_EQ(shown.value(kFollowStateParamId), static_cast<std::uint32_t>(FollowState::kPlaying));
    EXPECT_EQ(instance->controller()->getParamNormalized(kSoundingChordParamId), outputs[kSoundingChordParamId]);
    const std::uint64_t revision = shown.revision();
    for (double bad : {-0.5, 1.5, std::nan("")})
        EXPECT_EQ(instance->controller()->setParamNormalized(kSoundingChordParamId, bad), kResultFalse) << bad;
    EXPECT_EQ(shown.revision(), revision);

    // As a host lists them: hidden, read-only, in whole steps.
    int found = 0;
    for (int32 i = 0; i < instance->controller()->getParameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(instance->controller()->getParameterInfo(i, info), kResultTrue);
        if (info.id < 0x4F550000 || info.id > 0x4F55000F) continue;
        ++found;
        EXPECT_EQ(info.flags, ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden) << info.id;
        EXPECT_GT(info.stepCount, 0) << info.id;
        EXPECT_NE(info.title[0], 0) << info.id;
    }
    EXPECT_EQ(found, 2);
}

// Progression messages a sender may get wrong are refused whole.
TEST_F(ProgressionTest, BadProgressionMessagesChangeNothing) {
    open();
    progression(kCFG);
    const std::vector<std::uint8_t> valid = progressionBytes({{kG, 2}}, true);
    const std::vector<std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>>> bad{
        {"empty", [](auto& b) { b.clear(); }},
        {"wrong magic", [](auto& b) { b[0] ^= 1; }},
        {"version 2", [](auto& b) { b[2] = 2; }},
        {"unknown flag", [](auto& b) { b[3] |= 2; }},
        {"count past the bytes", [](auto& b) { b[4] = 2; }},
        {"a byte too many", [](auto& b) { b.push_back(0); }},
        {"0 beats", [](auto& b) { b[5] = 0; }},
        {"17 beats", [](auto& b) { b[5] = 17; }},
        {"nine notes", [](auto& b) { b[6] = 9; }},
        {"pitch 128", [](auto& b) { b[8] = 128; }},
        {"channel 16", [](auto& b) { b[7] = 16; }},
        {"a note past the count", [](auto& b) { b[7 + 3 * 7 + 1] = 60; }},
    };
    for (const auto& [name, spoil] : bad) {
        std::vector<std::uint8_t> bytes = valid;
        spoil(bytes);
        point->notify(binaryMessage(kProgressionMessageId, kProgressionMessageAttr, &bytes).get());
    }
    point->notify(binaryMessage(kProgressionMessageId, kProgressionMessageAttr, nullptr).get());
    runTo(512);
    EXPECT_EQ(events, chordAt(true, kC, 0)) << "the last good progression plays";
    expectEveryNoteEnded();
}

}  // namespace
}  // namespace vl::test
