// The processor as a host sees it: buses, note messages turned into events,
// the order of events in a block, deferral, pass-through and audio.
#include <cmath>

#include "processor/VSTProcessor.h"
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class ProcessorTest : public ProcessorPointTest {
protected:
    std::vector<NoteEvent> run(int samples = 256) {
        EXPECT_EQ(block.process(*instance->processor(), samples), kResultOk);
        return noteEvents(block.output().all());
    }
};

TEST_F(ProcessorTest, DeclaresItsBusesAndRequirements) {
    IComponent& c = *instance->component();
    ASSERT_EQ(c.getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(c.getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(c.getBusCount(kEvent, kInput), 1);
    ASSERT_EQ(c.getBusCount(kEvent, kOutput), 1);

    struct Expected {
        MediaType type;
        BusDirection dir;
        const char16_t* name;
        int32 channels;
    };
    for (const Expected& e : {Expected{kAudio, kOutput, u"Stereo Out", 2}, Expected{kEvent, kInput, u"Event In", 16},
                              Expected{kEvent, kOutput, u"Event Out", 16}}) {
        BusInfo info{};
        ASSERT_EQ(c.getBusInfo(e.type, e.dir, 0, info), kResultTrue);
        EXPECT_EQ(std::u16string(info.name), e.name);
        EXPECT_EQ(info.channelCount, e.channels);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
        EXPECT_EQ(info.mediaType, e.type);
        EXPECT_EQ(info.direction, e.dir);
    }
    BusInfo info{};
    EXPECT_EQ(c.getBusInfo(kEvent, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(c.getBusInfo(kEvent, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(c.getBusInfo(7, kOutput, 0, info), kInvalidArgument);

    SpeakerArrangement arr = 0;
    EXPECT_EQ(instance->processor()->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    auto requirements = host::queryRef<IProcessContextRequirements>(instance->component());
    ASSERT_TRUE(requirements);
    // The musical position, the tempo and the transport's state, for follow mode.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0x444u);

    TUID cid{};
    ASSERT_EQ(c.getControllerClassId(cid), kResultTrue);
    EXPECT_EQ(FUID(cid).toString(), "4B47E77680718016C1306ED00209D108");

    IAudioProcessor& p = *instance->processor();
    EXPECT_EQ(p.getLatencySamples(), 0u);
    EXPECT_EQ(p.getTailSamples(), 0u);
    EXPECT_EQ(p.canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(p.canProcessSampleSize(kSample64), kResultFalse);
    ProcessSetup setup64{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(p.setupProcessing(setup64), kResultFalse);
    EXPECT_EQ(p.setProcessing(true), kNotImplemented);
}

TEST_F(ProcessorTest, ClassIdentityNamesItsBases) {
    auto* processor = pluginObject<VSTProcessor>(instance->component());
    ASSERT_NE(processor, nullptr);
    EXPECT_STREQ(processor->isA(), "VSTProcessor");
    for (const char* base : {"VSTProcessor", "AudioEffect", "Component", "ComponentBase", "FObject"})
        EXPECT_TRUE(processor->isTypeOf(base)) << base;
    EXPECT_FALSE(processor->isTypeOf("AudioEffect", false));
    EXPECT_FALSE(processor->isTypeOf("EditController"));
    EXPECT_FALSE(processor->isA("AudioEffect"));
}

TEST_F(ProcessorTest, ChordChangeReleasesTheOldChordThenStartsTheNewOne) {
    ASSERT_EQ(sendChord(*point, {note(60), note(64), note(67)}), kResultFalse);  // accepted, base answers false
    EXPECT_EQ(run(), (std::vector{on(60, 0), on(64, 1), on(67, 2)}));
    EXPECT_TRUE(run().empty());  // a chord sounds until the next chord or stop

    sendChord(*point, {note(62), note(65)});
    EXPECT_EQ(run(), (std::vector{off(60, 0), off(64, 1), off(67, 2), on(62, 3), on(65, 4)}));

    sendStop(*point);
    EXPECT_EQ(run(), (std::vector{off(62, 3), off(65, 4)}));
    sendStop(*point);
    EXPECT_TRUE(run().empty());  // nothing sounds, nothing to stop
}

TEST_F(ProcessorTest, EventsCarryChannelVelocityAndNoPosition) {
    sendChord(*point, {note(60, 127, 3), note(61, 63), note(62, 0)});
    run();
    const auto& events = block.output().all();
    ASSERT_EQ(events.size(), 3u);
    const float expected[] = {1.0f, 63.0f / 127.0f, 1.0f / 127.0f};  // a note-on at 0 would end the note
    for (std::size_t i = 0; i < 3; ++i) {
        const Event& e = events[i];
        EXPECT_EQ(e.type, Event::kNoteOnEvent);
        EXPECT_EQ(e.busIndex, 0);
        EXPECT_EQ(e.sampleOffset, 0);
        EXPECT_EQ(e.ppqPosition, 0.0);
        EXPECT_EQ(e.flags, 0);
        EXPECT_FLOAT_EQ(e.noteOn.velocity, expected[i]);
        EXPECT_EQ(e.noteOn.tuning, 0.0f);
        EXPECT_EQ(e.noteOn.length, 0);
    }
    EXPECT_EQ(events[0].noteOn.channel, 3);
    sendStop(*point);
    run();
    ASSERT_EQ(block.output().all().size(), 3u);
    const Event& release = block.output().all()[0];
    EXPECT_EQ(release.noteOff.channel, 3);
    EXPECT_FLOAT_EQ(release.noteOff.velocity, 1.0f);
    EXPECT_EQ(release.noteOff.tuning, 0.0f);
}

TEST_F(ProcessorTest, OnlyTheLastOfSeveralChordsBeforeABlockIsPlayed) {
    sendChord(*point, {note(60), note(64)});
    sendChord(*point, {note(70)});
    EXPECT_EQ(run(), (std::vector{on(70, 0)}));
}

TEST_F(ProcessorTest, MoreThanEightNotesPlayTheFirstEight) {
    std::vector<MidiNote> nine;
    for (int i = 0; i < 9; ++i) nine.push_back(note(50 + i));
    sendChord(*point, nine);
    const auto events = run();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events.back(), on(57, 7));
}

TEST_F(ProcessorTest, EmptyChordReleasesEverythingAndStartsNothing) {
    sendChord(*point, {note(60), note(64)});
    run();
    sendChord(*point, {});
    EXPECT_EQ(run(), (std::vector{off(60, 0), off(64, 1)}));
}

TEST_F(ProcessorTest, RejectedNoteOnIsNeverReleased) {
    sendChord(*point, {note(60), note(64), note(67)});
    block.output().rejectAddNumber(1);  // the second note-on of the next block
    EXPECT_EQ(run(), (std::vector{on(60, 0), on(67, 2)}));
    sendStop(*point);
    EXPECT_EQ(run(), (std::vector{off(60, 0), off(67, 2)}));
    sendChord(*point, {note(72)});
    EXPECT_EQ(run(), (std::vector{on(72, 3)}));  // the rejected note used up id 1
}

// A note-off the host's list refuses is not forgotten: it leaves at the
// start of the next block, before the same pitch can start again.
TEST_F(ProcessorTest, RefusedNoteOffLeavesInTheNextBlock) {
    sendChord(*point, {note(60), note(64)});
    run();
    sendStop(*point);
    block.output().rejectAddNumber(2);  // the stop's first note-off
    EXPECT_EQ(run(), (std::vector{off(64, 1)}));
    sendChord(*point, {note(60)});
    EXPECT_EQ(run(), (std::vector{off(60, 0), on(60, 2)}));
    EXPECT_TRUE(run().empty());
}

TEST_F(ProcessorTest, StopAndChordPendingTogetherRunTheStopFirst) {
    sendChord(*point, {note(60)});
    run();
    sendStop(*point);
    sendChord(*point, {note(62)});
    EXPECT_EQ(run(), (std::vector{off(60, 0), on(62, 1)}));
}

// Chord 60 sounds; then messages arrive before one block. A stop releases
// the chords published before it, so a chord stopped before the block starts
// (a press and release within one editor tick) is still heard: its
// note-ons at offset 0, its note-offs at the block's last sample. A stop
// that came before the chord keeps its place: stop, then chord, held.
// (A chord stopped before its block was once dropped, so a fast tap was
// never heard.)
struct PendingCase {
    const char* name;
    const char* messages;  // 'c' a chord (62, then 64), 's' a stop
    std::vector<NoteEvent> block;
};

class PendingMessagesTest : public ProcessorTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingMessagesTest, PlayInTheOrderTheyArrived) {
    sendChord(*point, {note(60)});
    ASSERT_EQ(run(), (std::vector{on(60, 0)}));
    int nextPitch = 62;
    for (const char* m = GetParam().messages; *m != '\0'; ++m) {
        if (*m == 'c') {
            sendChord(*point, {note(nextPitch)});
            nextPitch += 2;
        } else {
            sendStop(*point);
        }
    }
    EXPECT_EQ(run(200), GetParam().block);
    EXPECT_TRUE(run().empty()) << "a later block repeats or releases something";
    sendStop(*point);
    const auto afterStop = run();
    const bool held = !GetParam().block.empty() && GetParam().block.back().on;
    EXPECT_EQ(afterStop.size(), held ? 1u : 0u) << "only a held chord is left for a later stop";
}

INSTANTIATE_TEST_SUITE_P(
    ProcessorTest, PendingMessagesTest,
    ::testing::Values(PendingCase{"StopThenChord", "sc", {off(60, 0), on(62, 1)}},
                      PendingCase{"ChordThenStop", "cs", {off(60, 0), on(62, 1), off(62, 1, 199)}},
                      PendingCase{"StopChordStop", "scs", {off(60, 0), on(62, 1), off(62, 1, 199)}},
                      PendingCase{"ChordStopChord", "csc", {off(60, 0), on(64, 1)}},
                      PendingCase{"TwoChordsThenStop", "ccs", {off(60, 0), on(64, 1), off(64, 1, 199)}},
                      PendingCase{"StopOnly", "s", {off(60, 0)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessorTest, ShortTapWithNothingSoundingAndInABlockOfOneSample) {
    sendChord(*point, {note(60), note(64)});
    sendStop(*point);
    EXPECT_EQ(run(1), (std::vector{on(60, 0), on(64, 1), off(60, 0), off(64, 1)}));
    EXPECT_TRUE(run().empty());
}

TEST_F(ProcessorTest, WorkWaitsForABlockWithContextSamplesAndAnOutputList) {
    sendChord(*point, {note(60)});
    block.setContextPresent(false);
    EXPECT_TRUE(run().empty());
    block.setContextPresent(true);
    EXPECT_TRUE(run(0).empty());
    block.setEventListsPresent(true, false);
    run();
    block.setEventListsPresent(true, true);
    EXPECT_EQ(run(), (std::vector{on(60, 0)}));

    sendStop(*point);
    block.setEventListsPresent(true, false);
    run();
    block.setEventListsPresent(true, true);
    EXPECT_EQ(run(), (std::vector{off(60, 0)}));
}

// The output list is in time order: the stop and the chord at offset 0, then
// the input events at theirs. (The passed-through events once came between
// the stop and the chord, so a host that sorts by offset could see a key's
// note-off before the note-on of the same pitch.)
TEST_F(ProcessorTest, InputEventsPassThroughAfterTheStopAndChordAtOffsetZero) {
    sendChord(*point, {note(60)});
    run();
    sendStop(*point);
    sendChord(*point, {note(64)});

    Event in{};
    in.busIndex = 0;
    in.sampleOffset = 17;
    in.type = Event::kNoteOnEvent;
    in.noteOn.pitch = 40;
    in.noteOn.velocity = 0.5f;
    in.noteOn.noteId = -1;
    block.input().addEvent(in);
    Event cc{};
    cc.sampleOffset = 30;
    cc.type = Event::kLegacyMIDICCOutEvent;
    cc.midiCCOut.controlNumber = 7;
    cc.midiCCOut.value = 99;
    block.input().addEvent(cc);

    EXPECT_EQ(run(), (std::vector{off(60, 0), on(64, 1), on(40, -1, 17)}));
    const auto& events = block.output().all();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::memcmp(&events[2], &in, sizeof(Event)), 0);
    EXPECT_EQ(std::memcmp(&events[3], &cc, sizeof(Event)), 0);
}

// A host need not clear its output buffers: without an input channel to
// copy from, the processor writes silence and says so in the silence flags,
// also in a block it otherwise skips for want of a process context. (The
// buffers were once left as passed, and a host's stale data was played.)
TEST_F(ProcessorTest, OutputIsSilenceUnlessAnInputIsCopied) {
    auto fillWithGarbage = [&] {
        for (int i = 0; i < 256; ++i) {
            block.outputChannel(0)[i] = 1.0e30f;
            block.outputChannel(1)[i] = std::nanf("");
        }
    };
    auto processWithFlags = [&](int32 samples, uint64 outFlags, uint64 inFlags) {
        ProcessData& data = block.prepare(samples);
        data.outputs[0].silenceFlags = outFlags;
        if (data.inputs != nullptr) data.inputs[0].silenceFlags = inFlags;
        EXPECT_EQ(instance->processor()->process(data), kResultOk);
        block.advance();
        return data.outputs[0].silenceFlags;
    };

    for (bool context : {true, false}) {
        SCOPED_TRACE(context ? "with context" : "without context");
        block.setContextPresent(context);
        fillWithGarbage();
        EXPECT_EQ(processWithFlags(200, 0, 0), 3u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 200; ++i) ASSERT_EQ(block.outputChannel(ch)[i], 0.0f) << ch << ":" << i;
        EXPECT_EQ(block.outputChannel(0)[200], 1.0e30f);  // past the block: untouched
    }

    // An input is copied as it is, its silence flags with it.
    block.setContextPresent(true);
    block.setAudioInput(true);
    fillWithGarbage();
    for (int i = 0; i < 256; ++i) {
        block.inputChannel(0)[i] = static_cast<float>(i);
        block.inputChannel(1)[i] = 0.0f;
    }
    EXPECT_EQ(processWithFlags(200, 1, 2), 2u);
    EXPECT_EQ(block.outputChannel(0)[199], 199.0f);
    EXPECT_EQ(block.outputChannel(1)[150], 0.0f);
    EXPECT_EQ(block.outputChannel(0)[200], 1.0e30f);
}

// Note records from any sender: the processor passes on only what a MIDI
// message can carry. The record sits between two ordinary notes, which
// must come out as sent.
struct RecordCase {
    const char* name;
    int channel;
    int pitch;
    int velocity;
    bool kept;
    float sentVelocity;  // when kept
};

class NoteRecordTest : public ProcessorTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(NoteRecordTest, OutOfRangeRecordsAreSkippedAndVelocityIsCapped) {
    const RecordCase& c = GetParam();
    sendChord(*point, {note(40, 50), note(c.pitch, c.velocity, c.channel), note(70, 90, 2)});
    run();
    std::vector<Event> ons = block.output().all();
    ASSERT_EQ(ons.size(), c.kept ? 3u : 2u);
    EXPECT_EQ(ons.front().noteOn.pitch, 40);
    EXPECT_FLOAT_EQ(ons.front().noteOn.velocity, 50.0f / 127.0f);
    EXPECT_EQ(ons.back().noteOn.pitch, 70);
    EXPECT_EQ(ons.back().noteOn.channel, 2);
    EXPECT_FLOAT_EQ(ons.back().noteOn.velocity, 90.0f / 127.0f);
    if (c.kept) {
        EXPECT_EQ(ons[1].noteOn.channel, c.channel);
        EXPECT_EQ(ons[1].noteOn.pitch, c.pitch);
        EXPECT_FLOAT_EQ(ons[1].noteOn.velocity, c.sentVelocity);
    }
    sendStop(*point);
    run();
    const auto& offs = block.output().all();
    ASSERT_EQ(offs.size(), ons.size());
    for (std::size_t i = 0; i < offs.size(); ++i) {
        EXPECT_EQ(offs[i].noteOff.pitch, ons[i].noteOn.pitch);
        EXPECT_EQ(offs[i].noteOff.channel, ons[i].noteOn.channel);
        EXPECT_FLOAT_EQ(offs[i].noteOff.velocity, ons[i].noteOn.velocity);
    }
}

INSTANTIATE_TEST_SUITE_P(ProcessorTest, NoteRecordTest,
                         ::testing::Values(RecordCase{"HighestValid", 15, 127, 127, true, 1.0f},
                                           RecordCase{"VelocityZero", 0, 0, 0, true, 1.0f / 127.0f},
                                           RecordCase{"Channel16", 16, 60, 100, false, 0.0f},
                                           RecordCase{"Channel94Velocity165", 94, 60, 165, false, 0.0f},
                                           RecordCase{"Pitch128", 0, 128, 100, false, 0.0f},
                                           RecordCase{"Pitch255", 3, 255, 100, false, 0.0f},
                                           RecordCase{"Velocity128", 9, 61, 128, true, 1.0f},
                                           RecordCase{"Velocity255", 0, 61, 255, true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test
