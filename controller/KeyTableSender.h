// Keeps the processor's key table in step with the user's choices: after
// every change it builds the table again (all 128 keys take some 15 µs) and
// sends it when it differs from the one sent last, so changes that shape no
// key (the camera, the velocity range, the layout) send nothing.
//
// [main] Only on the controller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "IChoiceObserver.h"
#include "config/ConfigData.h"

namespace vl {

class KeyTableSender final : public IChoiceObserver {
public:
    // `send` hands the encoded table to the processor; true when delivered.
    using Send = std::function<bool(const std::vector<std::uint8_t>& bytes)>;

    KeyTableSender(const ConfigData& config, Send send) : config(config), send(std::move(send)) {}

    void onChoicesChanged(const ChoiceModel& model) override { update(model, false); }
    // Sends the table of the current choices also when it was sent before
    // (a new connection). False when it could not be delivered.
    bool resend(const ChoiceModel& model) { return update(model, true); }

private:
    bool update(const ChoiceModel& model, bool always) noexcept;

    const ConfigData& config;
    Send send;
    std::vector<std::uint8_t> sent;  // the table delivered last; empty: none
};

}  // namespace vl
