#include "MidiControlOutput.h"

#include <algorithm>
#include <limits>

#include "../vst3/vst/Event.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The heap's order: the cursor whose point is due first on top.
constexpr auto dueLater = [](const auto& a, const auto& b) noexcept {
    return a.offset != b.offset ? a.offset > b.offset : a.order > b.order;
};

}  // namespace

void MidiControlOutput::begin(IParameterChanges* changes, int32 numSamples) noexcept {
    heapSize = 0;
    lastOffset = numSamples > 0 ? numSamples - 1 : 0;
    if (restartPending.exchange(false, std::memory_order_acquire)) lastSent.fill(-1);
    if (changes == nullptr) return;
    const int32 queues = changes->getParameterCount();
    for (int32 i = 0; i < queues && heapSize < static_cast<int>(heap.size()); ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr) continue;
        const MidiControlParameter* param = MidiControlParameters::find(queue->getParameterId());
        if (param == nullptr) continue;
        Cursor& c = heap[static_cast<std::size_t>(heapSize)];
        c = Cursor{0, i, 0, queue->getPointCount(), queue, param, 0.0};
        if (advance(c)) ++heapSize;
    }
    std::make_heap(heap.begin(), heap.begin() + heapSize, dueLater);
}

// Offsets are kept inside the block and never go back within a queue, so a
// host's stray offset cannot put the output out of order.
bool MidiControlOutput::advance(Cursor& c) const noexcept {
    while (c.next < c.count) {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (c.queue->getPoint(c.next++, offset, value) != kResultOk) continue;
        c.offset = std::clamp(offset, c.offset, lastOffset);
        c.value = value;
        return true;
    }
    return false;
}

void MidiControlOutput::emit(IEventList& out, const Cursor& c) noexcept {
    const int value = MidiControlParameters::toMidi(*c.param, c.value);
    if (value < 0) return;
    std::int16_t& last = lastSent[c.param->index];
    if (!c.param->repeats && last == value) return;
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = c.offset;
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = c.param->control;
    e.midiCCOut.channel = static_cast<int8>(c.param->channel);
    e.midiCCOut.value = static_cast<int8>(value & 0x7F);
    e.midiCCOut.value2 = static_cast<int8>(c.param->control == kPitchBend ? value >> 7 : 0);
    // A controller the list refused was not sent: the same value may go next time.
    if (out.addEvent(e) == kResultOk) last = static_cast<std::int16_t>(value);
}

void MidiControlOutput::emitUntil(IEventList& out, int32 offset) noexcept {
    while (heapSize > 0 && heap[0].offset <= offset) {
        std::pop_heap(heap.begin(), heap.begin() + heapSize, dueLater);
        Cursor& c = heap[static_cast<std::size_t>(heapSize - 1)];
        emit(out, c);
        if (advance(c))
            std::push_heap(heap.begin(), heap.begin() + heapSize, dueLater);
        else
            --heapSize;
    }
}

void MidiControlOutput::emitRest(IEventList& out) noexcept { emitUntil(out, std::numeric_limits<int32>::max()); }

}  // namespace vl
