/*
 * Tracks which channels hold each pitch and which slot shows it. A pitch takes a slot when its
 * first channel presses it and frees it when the last lets go; the new values wait in `outputs`
 * for the end of the block.
 */
#include "KeyReport.h"

#include <bit>

#include "PlayableNote.h"

namespace vl {

using namespace Steinberg;

// slotOf keeps its old entries: with no holders left, press writes a pitch's entry before letGo
// reads it.
void KeyReport::takeRestart() noexcept {
    restartsDone = restarts.load(std::memory_order_acquire);
    holders.fill(0);
    slotsUsed = 0;
    for (std::size_t slot = 0; slot < kHeldKeySlots; ++slot) outputs.set(slot, 0, 0);
}

void KeyReport::press(const Vst::NoteOnEvent& e, int32 offset) noexcept {
    if (e.pitch < 0 || e.pitch >= 128 || e.channel < 0 || e.channel >= 16) return;
    const auto p = static_cast<std::uint8_t>(e.pitch);
    const std::uint8_t v = midiVelocity(e.velocity);  // as the keys play it
    presses = (presses + 1) % kKeyPressCycle;
    // Pitch 60 at velocity 100 with presses at 3 gives 7781 + 3 * 16384 = 56933.
    outputs.set(kLastKeySlot, keyValue(p, v) + presses * kKeyValueSteps, offset);
    const bool wasHeld = holders[p] != 0;
    holders[p] = static_cast<std::uint16_t>(holders[p] | 1u << e.channel);
    if (wasHeld) return;
    slotOf[p] = -1;
    // The lowest free slot: slotsUsed 0b1011 gives 2, all eight taken give 8.
    const int free = std::countr_one(slotsUsed);
    if (free >= static_cast<int>(kHeldKeySlots)) return;  // a ninth key is not reported
    slotsUsed = static_cast<std::uint8_t>(slotsUsed | 1u << free);
    slotOf[p] = static_cast<std::int8_t>(free);
    outputs.set(static_cast<std::size_t>(free), keyValue(p, v), offset);
}

void KeyReport::letGo(std::size_t p, unsigned channel, int32 offset) noexcept {
    holders[p] = static_cast<std::uint16_t>(holders[p] & ~(1u << channel));
    if (holders[p] != 0 || slotOf[p] < 0) return;
    const auto slot = static_cast<std::size_t>(slotOf[p]);
    slotsUsed = static_cast<std::uint8_t>(slotsUsed & ~(1u << slot));
    outputs.set(slot, 0, offset);
    slotOf[p] = -1;
}

}  // namespace vl
