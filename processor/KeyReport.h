// Reports the keys on "Event In" through the key output parameters
// (KeyOutputs.h): which are held, each in a slot it keeps while held, and
// which was pressed last. Every channel counts; a pitch held on two
// channels is one key until both let go, and a key struck again before its
// release is still one.
//
// The routing of the input events hands each note event over as it reads
// it; the block's values leave at its end, each parameter at most once, at
// the offset of its last change: hosts and the controller take a block's
// last value, so a key pressed and let go within one block leaves its held
// slot as it was (the key pressed last still names it).
//
// [audio] beginBlock, press, release, endBlock; [any] restart. Nothing allocates,
// locks or throws.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "../vst3/vst/Event.h"
#include "../vst3/vst/IParameterChanges.h"
#include "KeyOutputs.h"
#include "OutputParameterWriter.h"

namespace vl {

class KeyReport {
public:
    // [any] From the next block on no key is held and every value goes out
    // again (a new activation: the keys held before are gone, and the host
    // may have forgotten what it handed on).
    void restart() noexcept {
        outputs.resend();
        restarts.fetch_add(1, std::memory_order_acq_rel);
    }

    // [audio] At the start of a block, before its events: a restart asked for.
    void beginBlock() noexcept {
        if (restarts.load(std::memory_order_acquire) != restartsDone) takeRestart();
    }
    // [audio] A key pressed (a note-on above velocity 0) or let go (a
    // note-off, or a note-on at velocity 0 or none above it) at `offset`
    // (inside the block), in the block's order.
    void press(const Steinberg::Vst::NoteOnEvent& e, Steinberg::int32 offset) noexcept;
    // Inline for the usual release, of a key not held.
    void release(const Steinberg::Vst::Event& e, Steinberg::int32 offset) noexcept {
        const bool on = e.type == Steinberg::Vst::Event::kNoteOnEvent;
        const Steinberg::int16 pitch = on ? e.noteOn.pitch : e.noteOff.pitch;
        const Steinberg::int16 channel = on ? e.noteOn.channel : e.noteOff.channel;
        if (held(pitch, channel)) letGo(static_cast<std::size_t>(pitch), static_cast<unsigned>(channel), offset);
    }
    // [audio] At the end of a block: the values it changed, into `changes`
    // (null: they are owed to the next block that has a list).
    void endBlock(Steinberg::Vst::IParameterChanges* changes) noexcept { outputs.endBlock(changes); }

private:
    static constexpr std::size_t kLastKeySlot = kHeldKeySlots;

    // Whether the key (any pitch and channel a host may send) is held on this channel.
    bool held(Steinberg::int16 pitch, Steinberg::int16 channel) const noexcept {
        return pitch >= 0 && pitch < 128 && channel >= 0 && channel < 16 &&
               (holders[static_cast<std::size_t>(pitch)] >> channel & 1u) != 0;
    }
    void takeRestart() noexcept;
    // Lets go of a key held on this channel.
    void letGo(std::size_t pitch, unsigned channel, Steinberg::int32 offset) noexcept;

    LastValueWriter<kKeyOutputs.size()> outputs{kKeyOutputs};
    std::array<std::uint16_t, 128> holders{};  // a bit for each channel holding the pitch
    std::array<std::int8_t, 128> slotOf{};     // each held pitch's slot, -1 for none
    std::uint8_t slotsUsed = 0;                // a bit for each slot that holds a key
    std::uint32_t presses = 0;                 // counted modulo kKeyPressCycle
    std::atomic<std::uint32_t> restarts{0};
    std::uint32_t restartsDone = 0;
    static_assert(kHeldKeySlots <= 8);
};

}  // namespace vl
