// What the processor accepts as a note or stop message, and how it survives
// a host that calls it out of order.
#include "support/BundleFixture.h"
#include "support/EventMatchers.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The result is exactly size bytes long: the magic at 0, the count at 2, eight filler bytes at 6,
// then 8-byte note records from kEnvelopeHeaderSize. Count and size are independent, so a case can
// claim a count that its bytes do not hold.
std::vector<std::uint8_t> envelope(std::uint32_t count, std::size_t size, std::uint16_t magic = kEnvelopeMagic) {
    std::vector<std::uint8_t> bytes(size, 0);
    // Both numbers go in low byte first. The checks against size matter for buffers shorter than
    // the header, such as the 13-byte case.
    for (std::size_t i = 0; i < 2 && i < size; ++i) bytes[i] = static_cast<std::uint8_t>(magic >> (8 * i));
    for (std::size_t i = 0; i < 4 && 2 + i < size; ++i) bytes[2 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    for (std::size_t i = 0; i < 8 && 6 + i < size; ++i)
        bytes[6 + i] = static_cast<std::uint8_t>(0xA0 + i);  // never read
    // Only whole records are filled. With the 14-byte header, size 23 gives one record at 14 and a
    // stray zero at 22, while size 21 gives none, since 14 + 8 is over 21.
    for (std::size_t at = kEnvelopeHeaderSize, k = 0; at + 8 <= size; at += 8, ++k) {
        bytes[at] = 1;
        bytes[at + 2] = static_cast<std::uint8_t>(70 + k);  // pitch
        bytes[at + 3] = 90;                                 // velocity
    }
    return bytes;
}

struct EnvelopeCase {
    const char* name;
    const char* messageId;
    const char* attribute;
    std::vector<std::uint8_t> bytes;
    bool hasAttribute;
    // Zero means accepted with nothing to start: the note already sounding is released.
    int notesPlayed;  // -1: ignored
};

std::ostream& operator<<(std::ostream& os, const EnvelopeCase& c) { return os << c.name; }

class EnvelopeValidation : public BundleTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeValidation, AcceptsOnlyWellFormedEnvelopes) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 512));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block;

    sendChord(*point, {note(50)});  // something sounds before the message under test
    // This block starts pitch 50 with id 0, so later notes count from 1. Without a sounding note,
    // an ignored message and an empty chord would both leave the event list empty.
    block.process(*instance->processor(), 64);

    const EnvelopeCase& c = GetParam();
    // A null pointer leaves the attribute out, while a pointer to an empty vector sets it with no
    // bytes; the two are separate cases.
    auto message = binaryMessage(c.messageId, c.attribute, c.hasAttribute ? &c.bytes : nullptr);
    // The answer is the same for accepted and ignored messages, so only the events of the next
    // block tell them apart.
    EXPECT_EQ(point->notify(message.get()), kResultFalse);
    block.process(*instance->processor(), 64);
    const auto events = noteEvents(block.output().all());

    if (c.notesPlayed < 0) {
        EXPECT_TRUE(events.empty()) << "an ignored message changed what sounds";
        return;
    }
    // Fatal on a mismatch because the lines below index events. Three notes give four events: off
    // 50, then on 70, 71 and 72 with ids 1, 2 and 3.
    ASSERT_EQ(events.size(), 1u + static_cast<std::size_t>(c.notesPlayed));
    EXPECT_EQ(events[0], off(50, 0));
    for (int k = 0; k < c.notesPlayed; ++k) EXPECT_EQ(events[1 + k], on(70 + k, 1 + k));
}

// A well-formed note message has 14 + 8 * count bytes: 38 for three notes, 86 for nine. The count
// 0x20000000 times 8 wraps to 0 in 32 bits, so a size check done in that width would take 14 bytes
// as correct. A stop needs only a non-empty attribute under its key, whatever the bytes.
INSTANTIATE_TEST_SUITE_P(
    NoteMessages, EnvelopeValidation,
    ::testing::Values(
        EnvelopeCase{"three_notes", kNoteMessageId, kNoteMessageAttr, envelope(3, 38), true, 3},
        EnvelopeCase{"nine_notes_play_eight", kNoteMessageId, kNoteMessageAttr, envelope(9, 86), true, 8},
        EnvelopeCase{"empty_chord", kNoteMessageId, kNoteMessageAttr, envelope(0, 14), true, 0},
        EnvelopeCase{"thirteen_bytes", kNoteMessageId, kNoteMessageAttr, envelope(0, 13), true, -1},
        EnvelopeCase{"magic_bytes_swapped", kNoteMessageId, kNoteMessageAttr, envelope(1, 22, 0x4C56), true, -1},
        EnvelopeCase{"one_byte_more", kNoteMessageId, kNoteMessageAttr, envelope(1, 23), true, -1},
        EnvelopeCase{"one_byte_less", kNoteMessageId, kNoteMessageAttr, envelope(1, 21), true, -1},
        EnvelopeCase{"largest_count", kNoteMessageId, kNoteMessageAttr, envelope(0xFFFFFFFFu, 14), true, -1},
        EnvelopeCase{"count_wrapping_32_bits", kNoteMessageId, kNoteMessageAttr, envelope(0x20000000u, 14), true, -1},
        EnvelopeCase{"empty_attribute", kNoteMessageId, kNoteMessageAttr, {}, true, -1},
        EnvelopeCase{"missing_attribute", kNoteMessageId, kNoteMessageAttr, {}, false, -1},
        EnvelopeCase{"attribute_under_other_key", kNoteMessageId, "midiEnvelope", envelope(1, 22), true, -1},
        EnvelopeCase{"id_in_other_case", "MidiEnvelopeId", kNoteMessageAttr, envelope(1, 22), true, -1},
        EnvelopeCase{"stop_without_attribute", kStopMessageId, kStopMessageAttr, {}, false, -1},
        EnvelopeCase{"stop_with_empty_attribute", kStopMessageId, kStopMessageAttr, {}, true, -1},
        EnvelopeCase{"stop_of_any_content", kStopMessageId, kStopMessageAttr, {1, 2, 3}, true, 0},
        EnvelopeCase{"unknown_message", "midiPanicId", kStopMessageAttr, {1}, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BundleTest, NotifyAnswersAsTheComponentBase) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance);
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    EXPECT_EQ(point->notify(nullptr), kInvalidArgument);
    auto noId = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    EXPECT_EQ(point->notify(noId.get()), kResultFalse);
    // The base's own text message is answered kResultOk.
    auto text = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    text->setMessageID("TextMessage");
    text->getAttributes()->setString("Text", u"hello");
    EXPECT_EQ(point->notify(text.get()), kResultOk);
}

TEST_F(BundleTest, HostMisuseNeverCrashes) {
    PClassInfo info{};
    ASSERT_EQ(module->factory()->getClassInfo(0, &info), kResultOk);
    void* obj = nullptr;
    ASSERT_EQ(module->factory()->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
    auto component = host::Ref<IComponent>::adopt(static_cast<IComponent*>(obj));
    auto processor = host::queryRef<IAudioProcessor>(component.get());

    // Processing before initialize or set-up, with nothing but a context.
    ProcessContext context{};
    ProcessData data{};
    data.numSamples = 64;
    data.numOutputs = 1;  // claims an output but passes no buffers
    data.numInputs = 1;
    // The processor defers its note work in a block without a context, so one is given here to let
    // processing get as far as the missing buffers.
    data.processContext = &context;
    EXPECT_EQ(processor->process(data), kResultOk);

    auto hostApp = host::Ref<host::HostApplication>::adopt(new host::HostApplication);
    EXPECT_EQ(component->initialize(hostApp.get()), kResultOk);
    EXPECT_EQ(component->initialize(hostApp.get()), kResultFalse) << "a second initialize is not a success";
    EXPECT_EQ(component->getBusCount(kEvent, kOutput), 1) << "a second initialize adds no buses";

    // Buses whose channel arrays are missing or short.
    AudioBusBuffers noChannels{};
    noChannels.numChannels = 2;
    data.inputs = &noChannels;
    data.outputs = &noChannels;
    EXPECT_EQ(processor->process(data), kResultOk);
    // Here the channel array exists but both entries are null; above, the array itself is missing.
    float* none[2] = {nullptr, nullptr};
    AudioBusBuffers nullChannels{};
    nullChannels.numChannels = 2;
    nullChannels.channelBuffers32 = none;
    data.inputs = &nullChannels;
    data.outputs = &nullChannels;
    EXPECT_EQ(processor->process(data), kResultOk);
    // A negative count would turn huge if converted to unsigned, and the null channels are still
    // attached.
    data.numSamples = -5;
    EXPECT_EQ(processor->process(data), kResultOk);

    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
    // Initialize again after terminate works and restores the buses once.
    EXPECT_EQ(component->initialize(hostApp.get()), kResultOk);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
    // hostApp is declared after component and so is destroyed before it; terminating here comes
    // while the host context still exists.
    EXPECT_EQ(component->terminate(), kResultOk);
}

}  // namespace
}  // namespace vl::test
