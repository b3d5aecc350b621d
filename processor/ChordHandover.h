// Lock-free hand-over of chords and stops from the message thread to the
// audio thread.
//
// Chords travel through a triple buffer. The writer fills its private slot
// and swaps it into the shared middle position, marked fresh; the reader
// swaps a fresh middle slot with its own. Each slot is touched by one side
// at a time, so the reader never sees a chord half written, and a chord
// that is overwritten before the reader comes is simply never played: the
// last chord published wins.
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

#include "MidiNote.h"
#include "NoteMessages.h"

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
    // null. The result stays valid until the next take.
    const Chord* take() noexcept;
    // [audio] The sequence number of the last chord published before the
    // latest stop; 0 while no chord has been stopped.
    std::uint64_t stoppedThrough() const noexcept { return stopMark.load(std::memory_order_acquire); }

private:
    static constexpr std::uint32_t kFresh = 4;
    static constexpr std::uint32_t kIndexMask = 3;

    std::array<Chord, 3> slots{};
    std::uint32_t writeSlot = 0;     // owned by the writer
    std::uint64_t lastSequence = 0;  // owned by the writer
    std::uint32_t readSlot = 1;      // owned by the reader
    std::atomic<std::uint32_t> middle{2};
    std::atomic<std::uint64_t> stopMark{0};

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

}  // namespace vl
