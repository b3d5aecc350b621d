#include "ChordHandover.h"

namespace vl {

void ChordHandover::publish(const MidiNote* notes, std::uint32_t count) noexcept {
    if (count > kMaxEnvelopeNotes) count = kMaxEnvelopeNotes;
    if (notes == nullptr) count = 0;
    const std::uint64_t sequence = ++lastSequence;
    chords.publish([&](Chord& slot) {
        for (std::uint32_t i = 0; i < count; ++i) slot.notes[i] = notes[i];
        slot.count = count;
        slot.sequence = sequence;
        return true;
    });
}

void ChordHandover::publishStop() noexcept {
    // Only this thread writes the mark, and it only grows.
    stopMark.store(lastSequence, std::memory_order_release);
}

}  // namespace vl
