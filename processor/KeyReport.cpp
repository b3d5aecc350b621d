#include "KeyReport.h"

#include <algorithm>
#include <cmath>

#include "../vst3/vst/IEventList.h"
#include "KeyRouter.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

void KeyReport::report(const ProcessData& data) noexcept {
    outputs.begin(data.outputParameterChanges);
    if (const std::uint32_t r = restarts.load(std::memory_order_acquire); r != restartsDone) {
        restartsDone = r;
        holders.fill(0);
        slotUsed.fill(false);
        for (std::size_t slot = 0; slot < kHeldKeySlots; ++slot) outputs.set(slot, 0, 0);
    }
    if (data.inputEvents == nullptr) return;
    const int32 last = std::max(0, data.numSamples - 1);
    const int32 count = data.inputEvents->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (data.inputEvents->getEvent(i, e) != kResultOk) continue;
        const int32 offset = std::clamp(e.sampleOffset, 0, last);
        const bool on = e.type == Event::kNoteOnEvent;
        if (!on && e.type != Event::kNoteOffEvent) continue;
        const int32 pitch = on ? e.noteOn.pitch : e.noteOff.pitch;
        const int32 channel = on ? e.noteOn.channel : e.noteOff.channel;
        if (pitch < 0 || pitch >= 128 || channel < 0 || channel >= 16) continue;
        if (KeyRouter::releases(e)) {
            release(static_cast<std::uint8_t>(pitch), static_cast<unsigned>(channel), offset);
        } else {
            // As the keys play it: at least 1, since a note-on at 0 is a release.
            const long velocity = std::clamp(std::lround(e.noteOn.velocity * 127.0f), 1L, 127L);
            press(static_cast<std::uint8_t>(pitch), static_cast<unsigned>(channel), static_cast<std::uint8_t>(velocity),
                  offset);
        }
    }
}

void KeyReport::press(std::uint8_t pitch, unsigned channel, std::uint8_t velocity, int32 offset) noexcept {
    presses = (presses + 1) % kKeyPressCycle;
    outputs.set(kHeldKeySlots, keyValue(pitch, velocity) + presses * kKeyValueSteps, offset);
    const bool wasHeld = holders[pitch] != 0;
    holders[pitch] = static_cast<std::uint16_t>(holders[pitch] | 1u << channel);
    if (wasHeld) return;
    slotOf[pitch] = -1;
    const auto free = std::find(slotUsed.begin(), slotUsed.end(), false);
    if (free == slotUsed.end()) return;  // a ninth key is not reported
    *free = true;
    slotOf[pitch] = static_cast<std::int16_t>(free - slotUsed.begin());
    outputs.set(static_cast<std::size_t>(slotOf[pitch]), keyValue(pitch, velocity), offset);
}

void KeyReport::release(std::uint8_t pitch, unsigned channel, int32 offset) noexcept {
    if (holders[pitch] == 0) return;
    holders[pitch] = static_cast<std::uint16_t>(holders[pitch] & ~(1u << channel));
    if (holders[pitch] != 0) return;
    if (slotOf[pitch] < 0) return;
    slotUsed[static_cast<std::size_t>(slotOf[pitch])] = false;
    outputs.set(static_cast<std::size_t>(slotOf[pitch]), 0, offset);
    slotOf[pitch] = -1;
}

}  // namespace vl
