// Reports the keys on "Event In" through the key output parameters
// (KeyOutputs.h): which are held, each in a slot it keeps while held, and
// which was pressed last. Every channel counts; a pitch held on two
// channels is one key until both let go, and a key struck again before its
// release is still one.
//
// [audio] report; [any] restart. Nothing allocates, locks or throws.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "../vst3/vst/IAudioProcessor.h"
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

    // [audio] The block's presses and releases, at their offsets.
    void report(const Steinberg::Vst::ProcessData& data) noexcept;

private:
    void press(std::uint8_t pitch, unsigned channel, std::uint8_t velocity, Steinberg::int32 offset) noexcept;
    void release(std::uint8_t pitch, unsigned channel, Steinberg::int32 offset) noexcept;

    OutputParameterWriter<kKeyOutputs.size()> outputs{kKeyOutputs};
    std::array<std::uint16_t, 128> holders{};    // a bit for each channel holding the pitch
    std::array<std::int16_t, 128> slotOf{};      // each held pitch's slot, -1 for none
    std::array<bool, kHeldKeySlots> slotUsed{};  // the slots that hold a key
    std::uint32_t presses = 0;                   // counted modulo kKeyPressCycle
    std::atomic<std::uint32_t> restarts{0};
    std::uint32_t restartsDone = 0;
};

}  // namespace vl
