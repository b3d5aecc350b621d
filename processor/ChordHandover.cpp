#include "ChordHandover.h"

namespace vl {

void ChordHandover::publish(const MidiNote* notes, std::uint32_t count) noexcept {
    if (count > kMaxEnvelopeNotes) count = kMaxEnvelopeNotes;
    if (notes == nullptr) count = 0;
    Chord& slot = slots[writeSlot];
    for (std::uint32_t i = 0; i < count; ++i) slot.notes[i] = notes[i];
    slot.count = count;
    slot.sequence = ++lastSequence;
    // Release: the slot's contents become visible with the index; acquire:
    // the slot we get back has been let go by the reader.
    writeSlot = middle.exchange(writeSlot | kFresh, std::memory_order_acq_rel) & kIndexMask;
}

void ChordHandover::publishStop() noexcept {
    // Only this thread writes the mark, and it only grows.
    stopMark.store(lastSequence, std::memory_order_release);
}

const ChordHandover::Chord* ChordHandover::take() noexcept {
    if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) return nullptr;
    readSlot = middle.exchange(readSlot, std::memory_order_acq_rel) & kIndexMask;
    return &slots[readSlot];
}

}  // namespace vl
