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
    lastOffset = numSamples > 0 ? numSamples - 1 : 0;
    const int32 queues = changes.getParameterCount();
    int taken = 0;
    for (int32 i = 0; i < queues && taken < kMaxQueues; ++i) {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (queue == nullptr) continue;
        const MidiControlParameter* param = MidiControlParameters::find(queue->getParameterId());
        if (param == nullptr) continue;
        Cursor& c = cursors[static_cast<std::size_t>(taken)];
        c = Cursor{queue, 0, static_cast<std::uint16_t>(readableQueuePoints(*queue)), param->index, 0};
        std::uint64_t key = keyOf(0, rankOf(*param, taken++));
        if (advance(c, key)) heap[static_cast<std::size_t>(heapSize++)] = key;
    }
    for (int i = heapSize / 2 - 1; i >= 0; --i) siftDown(i);
}

// Points that stand for no MIDI value (out of range, or the default a host
// re-sends) are passed over; their offsets still hold back the next.
inline bool MidiControlOutput::advance(Cursor& c, std::uint64_t& key) const noexcept {
    int32 offset = offsetOf(key);
    ParamValue normalized = 0.0;
    while (nextQueuePoint(*c.queue, c.next, c.count, lastOffset, offset, normalized)) {
        const int value = MidiControlParameters::toMidi(MidiControlParameters::at(c.param), normalized);
        if (value < 0) continue;
        c.value = static_cast<std::uint16_t>(value);
        key = keyOf(offset, static_cast<std::uint32_t>(key));
        return true;
    }
    return false;
}

inline void MidiControlOutput::emit(IEventList& out, const Cursor& c, int32 offset) noexcept {
    const MidiControlParameter& p = MidiControlParameters::at(c.param);
    const auto lsb = static_cast<std::uint8_t>(c.value & 0x7F);
    const auto msb = static_cast<std::uint8_t>(c.value >> 7);  // 0 but for pitch bends
    const bool bend = p.control == kPitchBend;
    if (!p.repeats && lastSent[c.param] == lsb && (!bend || lastBendMsb[p.channel] == msb)) return;
    // Every field the event's kind reads is set; the rest of the union is left as it is.
    Event e;
    e.busIndex = 0;
    e.sampleOffset = offset;
    e.ppqPosition = 0;
    e.flags = 0;
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut = {p.control, static_cast<int8>(p.channel), static_cast<int8>(lsb), static_cast<int8>(msb)};
    // A controller the list refused was not sent: the same value may go next time.
    if (out.addEvent(e) != kResultOk) return;
    lastSent[c.param] = lsb;
    if (bend) lastBendMsb[p.channel] = msb;
    // What the receiver no longer holds goes out again, whatever its value:
    // a first half (0-31) resets its second half (32-63) to 0, and Reset All
    // Controllers resets the channel's controllers.
    if (p.control < 32) lastSent[c.param + 32u] = kUnknown;
    if (p.control == kResetAllControllers) {
        const auto first = lastSent.begin() + p.channel * MidiControlParameters::kControls;
        std::fill(first, first + MidiControlParameters::kControls, kUnknown);
    }
}

// The cursor on top emits its point and takes its queue's next one, or
// leaves the heap when its queue is done.
void MidiControlOutput::emitDue(IEventList& out, int32 offset) noexcept {
    const std::uint64_t limit = keyOf(offset < 0 ? 0 : offset, 0xFFFFFFFFu);
    while (heapSize > 0 && heap[0] <= limit) {
        std::uint64_t key = heap[0];
        Cursor& c = cursors[indexOf(key)];
        emit(out, c, offsetOf(key));
        heap[0] = advance(c, key) ? key : heap[static_cast<std::size_t>(--heapSize)];
        siftDown(0);
    }
}

}  // namespace vl
