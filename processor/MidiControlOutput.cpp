#include "MidiControlOutput.h"

#include <algorithm>

#include "../vst3/vst/Event.h"
#include "QueuePoints.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The channel mode message that returns a channel's controllers to their reset values.
constexpr int kResetAllControllers = 121;

}  // namespace

// The heap is a binary min-heap: the children of entry i are 2i + 1 and 2i + 2.
void MidiControlOutput::siftDown(int at) noexcept {
    const std::uint64_t key = heap[static_cast<std::size_t>(at)];
    for (int child = 2 * at + 1; child < heapSize; child = 2 * at + 1) {
        if (child + 1 < heapSize && heap[static_cast<std::size_t>(child + 1)] < heap[static_cast<std::size_t>(child)])
            ++child;
        if (key <= heap[static_cast<std::size_t>(child)]) break;
        heap[static_cast<std::size_t>(at)] = heap[static_cast<std::size_t>(child)];
        at = child;
    }
    heap[static_cast<std::size_t>(at)] = key;
}

// The flag is read plainly first (in begin): the exchange, a locked
// instruction, runs once per activation.
void MidiControlOutput::takeRestart() noexcept {
    if (restartPending.exchange(false, std::memory_order_acquire)) lastSent.fill(kUnknown);
}

void MidiControlOutput::collect(IParameterChanges& changes, int32 numSamples) noexcept {
    cursorCount = 0;
    lastOffset = numSamples > 0 ? numSamples - 1 : 0;
    const int32 queues = changes.getParameterCount();
    for (int32 i = 0; i < queues && cursorCount < static_cast<int>(cursors.size()); ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (queue == nullptr) continue;
        const MidiControlParameter* param = MidiControlParameters::find(queue->getParameterId());
        if (param == nullptr) continue;
        Cursor& c = cursors[static_cast<std::size_t>(cursorCount)];
        const auto points = static_cast<std::uint16_t>(std::clamp(queue->getPointCount(), 0, kMaxPointsPerQueue));
        c = Cursor{0, 0, points, queue, param, 0.0};
        if (advance(c)) {
            heap[static_cast<std::size_t>(heapSize++)] = keyOf(c, cursorCount);
            ++cursorCount;
        }
    }
    for (int i = heapSize / 2 - 1; i >= 0; --i) siftDown(i);
}

bool MidiControlOutput::advance(Cursor& c) const noexcept {
    return nextQueuePoint(*c.queue, c.next, c.count, lastOffset, c.offset, c.value);
}

inline void MidiControlOutput::emit(IEventList& out, const Cursor& c) noexcept {
    const int value = MidiControlParameters::toMidi(*c.param, c.value);
    if (value < 0) return;
    const auto lsb = static_cast<std::uint8_t>(value & 0x7F);
    const auto msb = static_cast<std::uint8_t>(value >> 7);  // 0 but for pitch bends
    std::uint8_t& last = lastSent[c.param->index];
    const bool bend = c.param->control == kPitchBend;
    if (!c.param->repeats && last == lsb && (!bend || lastBendMsb[c.param->channel] == msb)) return;
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = c.offset;
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = c.param->control;
    e.midiCCOut.channel = static_cast<int8>(c.param->channel);
    e.midiCCOut.value = static_cast<int8>(lsb);
    e.midiCCOut.value2 = static_cast<int8>(msb);
    // A controller the list refused was not sent: the same value may go next time.
    if (out.addEvent(e) != kResultOk) return;
    last = lsb;
    if (bend) lastBendMsb[c.param->channel] = msb;
    // What the receiver no longer holds goes out again, whatever its value:
    // a first half (0-31) resets its second half (32-63) to 0, and Reset All
    // Controllers resets the channel's controllers.
    if (c.param->control < 32) lastSent[c.param->index + 32u] = kUnknown;
    if (c.param->control == kResetAllControllers) {
        const auto first = lastSent.begin() + c.param->channel * MidiControlParameters::kControls;
        std::fill(first, first + MidiControlParameters::kControls, kUnknown);
    }
}

// The cursor on top emits its point and takes its queue's next one, or
// leaves the heap when its queue is done.
void MidiControlOutput::emitDue(IEventList& out, int32 offset) noexcept {
    const std::uint64_t limit = static_cast<std::uint64_t>(offset < 0 ? 0 : offset) << 32 | 0xFFFFFFFFu;
    while (heapSize > 0 && heap[0] <= limit) {
        const int index = static_cast<int>(heap[0] & 0x7FFFFFFFu);
        Cursor& c = cursors[static_cast<std::size_t>(index)];
        emit(out, c);
        heap[0] = advance(c) ? keyOf(c, index) : heap[static_cast<std::size_t>(--heapSize)];
        siftDown(0);
    }
}

}  // namespace vl
