/*
 * Compares the model's settings with those last seen and passes the difference on as a bit mask.
 * The current origin decides who hears of it: the processor through `send`, the host through
 * edits, or neither. `last`, `origin` and `dirty` carry over between calls, so a Scope must be
 * alive while the model changes.
 */
#include "SettingsLink.h"

#include "ChoiceModel.h"
#include "processor/SettingsMessage.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

void SettingsLink::onChoicesChanged(const ChoiceModel& model) {
    const SettingValues now = settingsOf(model.state());
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kSettingCount; ++i)
        if (now.plain[i] != last.plain[i]) mask |= 1u << i;
    // Updated for every origin, the host's changes too; otherwise the next change by the user
    // would send and report the host's values again.
    last = now;
    switch (origin) {
        case Origin::host:
            return;
        case Origin::restore:
            if (mask != 0) send(now, mask);
            return;
        case Origin::user:
            if (mask == 0) {
                markDirty();
                return;
            }
            send(now, mask);
            reportEdits(now, mask);
            return;
    }
}

void SettingsLink::reportEdits(const SettingValues& values, std::uint32_t mask) noexcept {
    IComponentHandler* handler = owner.getComponentHandler();
    if (handler == nullptr) return;
    for (std::int32_t i = 0; i < shown && i < static_cast<std::int32_t>(kSettingCount); ++i) {
        if ((mask >> i & 1u) == 0) continue;
        const auto s = static_cast<Setting>(i);
        const ParamID id = settingId(s);
        handler->beginEdit(id);
        handler->performEdit(id, rangeOf(s).normalizedOf(values[s]));
        handler->endEdit(id);
    }
}

void SettingsLink::markDirty() noexcept {
    if (dirty) return;
    // `dirty` stays false when the host lacks the interface or refuses the call, so the next
    // change tries again.
    if (IComponentHandler2* handler = owner.getComponentHandler2(); handler != nullptr)
        dirty = handler->setDirty(true) == kResultOk;
}

bool SettingsLink::resend(const ChoiceModel& model) {
    last = settingsOf(model.state());
    return send(last, kAllSettings);
}

void SettingsLink::restored() noexcept {
    dirty = false;
    if (IComponentHandler* handler = owner.getComponentHandler(); handler != nullptr)
        handler->restartComponent(kParamValuesChanged);
}

}  // namespace vl
