// Lock-free hand-over of the latest chord from the message thread to the
// audio thread: a triple buffer.
//
// The writer fills its private slot and swaps it into the shared middle
// position, marked fresh; the reader swaps a fresh middle slot with its own.
// Each slot is touched by one side at a time, so the reader never sees a
// chord half written, and a chord that is overwritten before the reader
// comes is simply never played: the last chord published wins.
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
    };

    // [main] One writer thread. Copies at most 8 notes; never blocks or allocates.
    void publish(const MidiNote* notes, std::uint32_t count) noexcept;
    // [audio] One reader thread. The chord published since the last take, or
    // null. The result stays valid until the next take.
    const Chord* take() noexcept;
    // [any] Whether a published chord waits for the reader.
    bool pending() const noexcept { return (middle.load(std::memory_order_acquire) & kFresh) != 0; }

private:
    static constexpr std::uint32_t kFresh = 4;
    static constexpr std::uint32_t kIndexMask = 3;

    std::array<Chord, 3> slots{};
    std::uint32_t writeSlot = 0;  // owned by the writer
    std::uint32_t readSlot = 1;   // owned by the reader
    std::atomic<std::uint32_t> middle{2};
};

}  // namespace vl
