// After its first chord the processor allocates nothing while processing:
// every global operator new of this process is counted.
#include "support/BundleFixture.h"
#include "support/ControllerEvents.h"
#include "support/CountingAllocator.h"
#include "support/Messages.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST_F(BundleTest, ProcessDoesNotAllocateAfterTheFirstChord) {
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance && instance->startProcessing(48000.0, 256));
    auto point = host::queryRef<IConnectionPoint>(instance->component());
    host::ProcessBlock block(256, 64);
    block.setAudioInput(true);
    IAudioProcessor& processor = *instance->processor();

    sendChord(*point, {note(60), note(64), note(67)});
    block.process(processor, 256);

    // Messages are built before counting; only processing is measured.
    const long beforeMessages = allocationCount();
    const std::vector<std::uint8_t> stopByte{1};
    std::vector<host::Ref<host::HostMessage>> messages;
    for (int i = 0; i < 16; ++i) {
        std::vector<MidiNote> chord;
        for (int n = 0; n < 1 + i % 8; ++n) chord.push_back(note(40 + i + n));
        const auto bytes = encodeEnvelope(chord);
        messages.push_back(binaryMessage(kNoteMessageId, kNoteMessageAttr, &bytes));
    }
    auto stop = binaryMessage(kStopMessageId, kStopMessageAttr, &stopByte);
    ASSERT_GT(allocationCount(), beforeMessages) << "operator new is not the counting one";
    Event passThrough{};
    passThrough.type = Event::kNoteOnEvent;
    passThrough.sampleOffset = 5;
    for (int i = 0; i < 8; ++i) block.input().addEvent(passThrough);

    long duringProcess = 0;
    for (int round = 0; round < 16; ++round) {
        point->notify(messages[static_cast<std::size_t>(round)].get());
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
    for (int channel = 0; channel < 16; ++channel)
        for (int control : {1, 64, 123, 128, 129})
            for (int point = 0; point < 8; ++point)
                messages.push_back({channel, control, (point * 45 + channel) % 128, point * 30 + channel});
    addControllers(*mapping, block.parameters(), messages);
    block.parameters().add(mappedId(*mapping, 0, 7), 3, -1.0);
    IAudioProcessor& processor = *instance->processor();

    const long before = allocationCount();
    for (int round = 0; round < 8; ++round) block.process(processor, 256);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(block.output().getEventCount(), 0);
}

}  // namespace
}  // namespace vl::test
