// Keeps the host and the processor told of the user's choices as they
// change, by where the change came from:
// - the user (the editor, a host's message): each setting changed goes to
//   the host as an edit of its parameter (begin, perform, end), so that a
//   host in automation write mode records it, and to the processor in a
//   settings message, for hosts that pass no parameter changes on; a change
//   of anything else marks the project changed (IComponentHandler2::setDirty
//   where the host has it, once until the project is next saved or loaded);
// - the host (setParamNormalized): nothing goes back; the host delivers it
//   to the processor itself, and an older value sent on top of a newer one
//   it automates would take it back;
// - a restore: the processor gets every setting changed, and once it is
//   over the host is told to read every value again (restartComponent with
//   kParamValuesChanged).
//
// [main] Only on the controller's thread.
#pragma once

#include <cstdint>
#include <functional>

#include "IChoiceObserver.h"
#include "choices/Settings.h"
#include "vst3/helpers/EditController.h"

namespace vl {

class SettingsLink final : public IChoiceObserver {
public:
    enum class Origin { user, host, restore };
    // Hands the settings in `mask` (bit i for Setting i) to the processor.
    using Send = std::function<bool(const SettingValues& values, std::uint32_t mask)>;

    // `owner` gives the host's component handler; `shown` settings (from
    // index 0) are the parameters the host sees.
    SettingsLink(Steinberg::Vst::EditController& owner, std::int32_t shown, Send send)
        : owner(owner), shown(shown), send(std::move(send)) {}

    void onChoicesChanged(const ChoiceModel& model) override;

    // The changes made while a Scope lives came from `origin`.
    class Scope {
    public:
        Scope(SettingsLink& link, Origin origin) noexcept : link(link), before(link.origin) { link.origin = origin; }
        ~Scope() { link.origin = before; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SettingsLink& link;
        const Origin before;
    };

    // Sends every setting of `model` (a new connection). False when it could not be delivered.
    bool resend(const ChoiceModel& model);
    // A restore is over: the host reads every value again.
    void restored() noexcept;
    // The host saved or loaded the project: the next change marks it changed again.
    void saved() noexcept { dirty = false; }

private:
    void reportEdits(const SettingValues& values, std::uint32_t mask) noexcept;
    void markDirty() noexcept;

    Steinberg::Vst::EditController& owner;
    const std::int32_t shown;
    Send send;
    Origin origin = Origin::user;
    SettingValues last = settingsOf(ChoiceState{});
    bool dirty = false;  // reported since the last save or load
};

}  // namespace vl
