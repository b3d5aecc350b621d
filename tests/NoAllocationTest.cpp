// After its first chord the processor allocates nothing while processing:
// every global operator new of this process is counted.
#include "processor/Progression.h"
#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "support/CountingAllocator.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Compares the count of operator new calls just before and just after process(), and requires the
// summed difference to be zero. The other tests here use the same pattern: messages, events and
// parameters are prepared outside the counted span because building them may allocate. Each test
// also checks that events came out, since a processor that did nothing would pass the zero check
// as well.
TEST_F(BundleTest, ProcessDoesNotAllocateAfterTheFirstChord) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block(256, 64);
    block.setAudioInput(true);
    IAudioProcessor& processor = *instance->processor();

    // This chord and its block run before any counting, so whatever the first chord allocates is
    // left out of the result.
    sendChord(*point, {note(60), note(64), note(67)});
    block.process(processor, 256);

    // Messages are built before counting; only processing is measured.
    const long beforeMessages = allocationCount();
    const std::vector<std::uint8_t> stopByte{1};
    std::vector<host::Ref<host::HostMessage>> messages;
    for (int i = 0; i < 16; ++i) {
        std::vector<MidiNote> chord;
        // The chords grow from one note to eight and then start over: i = 0 gives the single pitch
        // 40, i = 7 gives 47 to 54, and i = 8 is back to one note, 48.
        for (int n = 0; n < 1 + i % 8; ++n) chord.push_back(note(40 + i + n));
        const auto bytes = encodeEnvelope(chord);
        messages.push_back(binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes));
    }
    auto stop = binaryMessage(kStopMessageId, kStopMessageAttr, &stopByte);
    // Building the messages must have moved the counter. If it had not, the zero expected below
    // would prove nothing.
    ASSERT_GT(allocationCount(), beforeMessages) << "operator new is not the counting one";
    Event passThrough{};
    passThrough.type = Event::kNoteOnEvent;
    passThrough.sampleOffset = 5;
    // Added once and not cleared by the loop below, which only sends messages and processes.
    for (int i = 0; i < 8; ++i) block.input().addEvent(passThrough);

    long duringProcess = 0;
    for (int round = 0; round < 16; ++round) {
        point->notify(messages[static_cast<std::size_t>(round)].get());
        // In rounds 3, 7, 11 and 15 the stop arrives after the round's chord and before its block,
        // so a single process() call has to both start and end that chord.
        if (round % 4 == 3) point->notify(stop.get());
        const long before = allocationCount();
        block.process(processor, 256);
        block.process(processor, 256);  // a block with nothing pending
        duringProcess += allocationCount() - before;
    }
    EXPECT_EQ(duringProcess, 0);
    EXPECT_GT(block.output().getEventCount(), 0);
}

// Controllers on every channel, several points per queue, also bends and
// values no message carries: sending them on allocates nothing.
TEST_F(BundleTest, ControllersAllocateNothing) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    auto mapping = host::queryRef<IMidiMapping>(instance->controller());
    ASSERT_TRUE(mapping);
    host::ProcessBlock block(256, 4096, 256, 16);
    std::vector<Controller> messages;
    // Gives 16 x 5 x 8 = 640 controller changes. 128 and 129 are the VST 3 numbers for aftertouch
    // and pitch bend, above the MIDI controllers 0 to 127. Offsets reach at most 7 x 30 + 15 =
    // 225, inside the 256-sample block. Values wrap at 128: on channel 0, point 3 gives 135 % 128
    // = 7.
    for (int channel = 0; channel < 16; ++channel)
        for (int control : {1, 64, 123, 128, 129})
            for (int point = 0; point < 8; ++point)
                messages.push_back({channel, control, (point * 45 + channel) % 128, point * 30 + channel});
    addControllers(*mapping, block.parameters(), messages);
    // Normalized parameter values run from 0 to 1, so -1.0 is out of range. Controller 7 is not
    // among those added above.
    block.parameters().add(mappedId(*mapping, 0, 7), 3, -1.0);
    IAudioProcessor& processor = *instance->processor();

    const long before = allocationCount();
    // No block is processed before the count starts, so here even the first process() call must
    // not allocate.
    for (int round = 0; round < 8; ++round) block.process(processor, 256);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(block.output().getEventCount(), 0);
}

// Keys in every mode: tables taken, keys played at their offsets, shared
// pitches, mode switches releasing held keys, a requested release, and a
// list too small for a block's notes, whose note-offs are then owed.
TEST_F(BundleTest, ProcessDoesNotAllocateWhileKeysPlay) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block(256, 512);
    IAudioProcessor& processor = *instance->processor();

    // Keys 48..71 each play eight notes a third or so apart: neighbours share pitches.
    std::vector<host::Ref<host::HostMessage>> messages;
    for (KeyboardMode mode : {KeyboardMode::chords, KeyboardMode::saved, KeyboardMode::off}) {
        KeyTable table;
        table.mode = mode;
        // Only the first of the three tables takes the velocity from the key; the others leave the
        // stored 90 in charge of the setting's other case.
        table.velocityFromKey = mode == KeyboardMode::chords;
        for (std::uint8_t k = 48; k < 72; ++k) {
            KeyChord& chord = table.keys[k];
            chord.mapped = true;
            chord.count = 8;
            for (std::uint8_t i = 0; i < 8; ++i) {
                // The steps above the key are 0, 3, 7, 10, 14, 17, 21 and 24. Key 48 plays 48, 51,
                // 55 and so on, and key 51 starts on 51 too, so two held keys can own one pitch.
                // The highest pitch is 71 + 24 = 95, within the MIDI range.
                chord.pitches[i] = static_cast<std::uint8_t>(k + 3 * i + i / 2);
                chord.velocities[i] = 90;
            }
        }
        const auto bytes = encodeKeyTable(table);
        messages.push_back(binaryMessage(kKeyTableMessageId, kKeyTableMessageAttr, &bytes));
    }
    // The chords table is in place and one block has run before counting begins.
    point->notify(messages[0].get());
    block.process(processor, 256);

    long duringProcess = 0;
    for (int round = 0; round < 32; ++round) {
        // Rounds 7, 15, 23 and 31 send the tables for chords, saved, off and chords again, so the
        // last block runs with the chords table and the checks after the loop look at that block.
        if (round % 8 == 7) point->notify(messages[static_cast<std::size_t>(round / 8 % 3)].get());
        // Called in rounds 3, 11, 19 and 27, outside the counted span. Processing simply goes on
        // afterwards, with no setProcessing(true) in between.
        if (round % 8 == 3) processor.setProcessing(false);
        // Three events cannot hold even one key's eight notes. The round after each limited one
        // has room for 512 again, so what is owed can leave there.
        block.output().limit(round % 4 == 1 ? 3 : 512);
        block.input().clear();
        for (int i = 0; i < 16; ++i) {
            // Keys stay within the mapped 48 to 71 and offsets rise from 0 to 240. Since 8 x 3 =
            // 24, i and i + 8 give the same key: in round 0, key 48 is pressed at offsets 0 and
            // 128.
            Event e = keyEvent((round + i) % 2 == 0, 48 + (round * 5 + i * 3) % 24, i * 16, i % 3);
            (e.type == Event::kNoteOnEvent ? e.noteOn.noteId : e.noteOff.noteId) = i;
            block.input().addEvent(e);
        }
        const long before = allocationCount();
        block.process(processor, 256);
        duringProcess += allocationCount() - before;
    }
    EXPECT_EQ(duringProcess, 0);
    EXPECT_GT(block.output().getEventCount(), 0);
    EXPECT_GT(block.outputParameters().getParameterCount(), 0) << "the keys are reported as they play";
}

// Chords strummed, humanized and led across many small blocks, replaced and
// stopped mid-strum, with the transport starting and stopping.
TEST_F(BundleTest, StrumsAcrossBlocksDoNotAllocate) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block(256, 64);
    IAudioProcessor& processor = *instance->processor();
    sendChord(*point, {note(60), note(64), note(67)});
    block.process(processor, 256);

    std::vector<host::Ref<host::HostMessage>> messages;
    for (int i = 0; i < 8; ++i) {
        std::vector<MidiNote> chord;
        // Three to eight notes a chord. The highest pitch is 86, from i = 5 and n = 7.
        for (int n = 0; n < 3 + i % 6; ++n) chord.push_back(note(40 + 5 * i + 3 * n));
        const auto bytes = encodeEnvelope(chord);
        messages.push_back(binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes));
        messages.push_back(
            playSettingsMessage(PlaySettings{static_cast<std::uint8_t>(5 * (i + 1)), static_cast<StrumDirection>(i % 4),
                                             static_cast<std::uint8_t>(i % 2 == 0 ? 30 : 0), i % 3 == 0}));
    }
    const std::vector<std::uint8_t> stopByte{1};
    auto stop = binaryMessage(kStopMessageId, kStopMessageAttr, &stopByte);

    long duringProcess = 0;
    int ons = 0;
    for (int round = 0; round < 8; ++round) {
        // Settings sit at the odd indexes and chords at the even ones, so round 2 sends messages 5
        // and 4. Both arrive before the round's first block.
        point->notify(messages[static_cast<std::size_t>(2 * round + 1)].get());
        point->notify(messages[static_cast<std::size_t>(2 * round)].get());
        if (round % 2 == 0) block.context().state ^= ProcessContext::kPlaying;
        // 150 blocks of 32 samples are 4800 samples, or 100 ms. Round 0 strums at 5 ms, which is
        // 240 samples or 7.5 blocks between notes. Round 5, with eight notes at 30 ms, needs 210
        // ms and is still strumming when the next chord comes.
        for (int b = 0; b < 150; ++b) {
            // Block 60 begins 1920 samples, or 40 ms, into the round. In round 4, with seven notes
            // 25 ms apart, most of the strum is still to come.
            if (b == 60 && round % 3 == 1) point->notify(stop.get());
            const long before = allocationCount();
            block.process(processor, 32);
            duringProcess += allocationCount() - before;
            for (const Event& e : block.output().all()) ons += e.type == Event::kNoteOnEvent;
        }
    }
    EXPECT_EQ(duringProcess, 0);
    // The bound is on the total over the eight rounds, not on each round by itself.
    EXPECT_GE(ons, 8 * 2) << "at least two notes a round";
}

// Follow mode: spans of one beat starting inside blocks, strummed, led and
// shared with keys and the mouse, progressions replaced while they play,
// locates, tempo changes, stops and output parameters written.
TEST_F(BundleTest, FollowingAllocatesNothing) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 512));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block(512, 256);
    IAudioProcessor& processor = *instance->processor();

    std::vector<host::Ref<host::HostMessage>> messages;
    for (int p = 0; p < 4; ++p) {
        ChoiceState choices;
        // The last progression turns follow off, so replacing the progression also switches the
        // mode.
        choices.follow = p != 3;
        // The progressions have 4, 44, 84 and 124 chords, so later ones are much larger than the
        // one taken before counting.
        for (int c = 0; c < 4 + p * 40; ++c) {
            SavedChord saved;
            for (int n = 0; n < 1 + (c + p) % 8; ++n) saved.notes.push_back(note(40 + (c * 7 + n * 4) % 48));
            saved.beats = static_cast<std::uint8_t>(1 + (c + p) % 3);
            choices.savedChords.push_back(saved);
        }
        const auto bytes = encodeProgression(choices);
        messages.push_back(binaryMessage(kProgressionMessageId, kProgressionMessageAttr, &bytes));
        messages.push_back(playSettingsMessage(PlaySettings{static_cast<std::uint8_t>(10 * p), StrumDirection::kUp,
                                                            static_cast<std::uint8_t>(p % 2 == 0 ? 10 : 0), p == 1}));
    }
    const auto bytes = encodeEnvelope({note(48), note(52)});
    auto chord = binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes);
    point->notify(messages[0].get());
    block.process(processor, 512);

    ProcessContext& context = block.context();
    // The two valid flags tell the processor that the position and tempo fields can be used;
    // kPlaying says that the transport runs.
    context.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    context.tempo = 240.0;
    context.projectTimeMusic = 0.0;
    long duringProcess = 0;
    int ons = 0;
    for (int round = 0; round < 16; ++round) {
        // Progressions and settings alternate, one a round: round 2 sends the second progression,
        // round 3 the settings made with it.
        point->notify(messages[static_cast<std::size_t>(round % 8)].get());
        if (round % 5 == 2) point->notify(chord.get());
        if (round % 4 == 3) context.projectTimeMusic = round;  // a locate
        // Toggles in rounds 5 and 11, so the transport stands still from round 5 through round 10.
        if (round % 6 == 5) context.state ^= ProcessContext::kPlaying;
        context.tempo = 60.0 + 30.0 * (round % 7);
        for (int b = 0; b < 40; ++b) {
            block.input().clear();
            // Five is odd, so b and b + 5 name the same key with opposite actions: key 52 is
            // pressed in block 0 and released in block 5. Offsets stay below the 300 samples
            // processed.
            Event key = keyEvent(b % 2 == 0, 52 + b % 5, b * 7 % 300);
            block.input().addEvent(key);
            const long before = allocationCount();
            block.process(processor, 300);
            duringProcess += allocationCount() - before;
            for (const Event& e : block.output().all()) ons += e.type == Event::kNoteOnEvent;
            // Moves the position on by the length of the block in quarter notes, so that
            // successive blocks join up: at 120 BPM, 300 x 120 / 60 / 48000 = 0.0125. While
            // stopped, the position stays put.
            if ((context.state & ProcessContext::kPlaying) != 0)
                context.projectTimeMusic += 300 * context.tempo / 60.0 / 48000.0;
        }
    }
    EXPECT_EQ(duringProcess, 0);
    EXPECT_GT(ons, 16 * 4) << "the progression played";
}

// Every setting automated many times a block, keys pressed between the
// changes: what a value needs (the chords of every scale and voicing) is
// there before process, and the key table is rebuilt in place.
TEST_F(BundleTest, AutomatedSettingsDoNotAllocate) {
    // Connected this time, because the test itself sends no messages, only parameters and keys.
    auto instance = makeInstance(/*connect=*/true);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    host::ProcessBlock block(256, 64, 16, 16);
    IAudioProcessor& processor = *instance->processor();
    block.process(processor, 256);

    long duringProcess = 0;
    int ons = 0;
    for (int round = 0; round < 48; ++round) {
        block.input().clear();
        block.parameters().clear();
        // Each of the ten parameters gets three points a block, with values from 0 to 1 in steps
        // of 0.25: in round 0, parameter 1 gets 0.25, 0.5 and 0.75. The modulo keeps every offset
        // inside the block.
        for (ParamID id = 1; id <= 10; ++id)
            for (int point = 0; point < 3; ++point)
                block.parameters().add(id, (round * 7 + static_cast<int>(id) * 20 + point * 80) % 256,
                                       ((round + static_cast<int>(id) + point) % 5) / 4.0);
        // The keyboard mode mostly on chords, so that the keys play.
        block.parameters().add(5, 0, round % 4 == 3 ? 1.0 : 0.5);
        for (int i = 0; i < 12; ++i) {
            // Each pair of events presses and releases one key 20 samples apart: in round 0, key
            // 48 at offsets 0 and 20, then key 51 at 40 and 60. The points above fall among these
            // offsets.
            Event e = keyEvent(i % 2 == 0, 48 + (round * 5 + i / 2 * 3) % 24, i * 20);
            block.input().addEvent(e);
        }
        const long before = allocationCount();
        block.process(processor, 256);
        duringProcess += allocationCount() - before;
        for (const Event& e : block.output().all()) ons += e.type == Event::kNoteOnEvent;
    }
    EXPECT_EQ(duringProcess, 0);
    EXPECT_GT(ons, 48) << "the keys played chords";
}

}  // namespace
}  // namespace vl::test
