// Lock-free hand-over of chords and stops from the message thread to the
// audio thread.
//
// Chords travel through a double buffer: the reader never sees a chord half
// written, and a chord that is overwritten before the reader comes is
// simply never played: the last chord published wins.
//
// Every chord carries a sequence number (1, 2, ...). A stop does not travel
// as an event but as a mark: the sequence number of the last chord
// published before it. A chord is released by a stop exactly when its
// number is at most the mark, so the reader can tell a stop that came
// before a chord (mark below the chord's number) from one that came after
// it (mark at or above), even when both arrive between two blocks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "DoubleBuffer.h"
#include "NoteMessages.h"
#include "choices/MidiNote.h"

namespace vl {

class ChordHandover {
public:
    struct Chord {
        std::array<MidiNote, kMaxEnvelopeNotes> notes{};
        std::uint32_t count = 0;
        std::uint64_t sequence = 0;  // 1 for the first chord published
    };

    // [main] One writer thread for publish and publishStop. Copies at most 8
    // notes; never blocks or allocates.
    void publish(const MidiNote* notes, std::uint32_t count) noexcept;
    // [main] A stop: releases every chord published so far.
    void publishStop() noexcept;
    // [audio] One reader thread. The chord published since the last take, or
    // null. The result stays valid until the next take. Inline: most blocks
    // find nothing new.
    const Chord* take() noexcept { return chords.take(); }
    // [audio] The sequence number of the last chord published before the
    // latest stop; 0 while no chord has been stopped.
    std::uint64_t stoppedThrough() const noexcept { return stopMark.load(std::memory_order_acquire); }

private:
    DoubleBuffer<Chord> chords;
    std::uint64_t lastSequence = 0;  // owned by the writer
    std::atomic<std::uint64_t> stopMark{0};

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

}  // namespace vl
