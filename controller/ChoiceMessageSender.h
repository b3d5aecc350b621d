// Keeps one of the processor's messages in step with the user's choices:
// after every change it builds the message again and sends it when it
// differs from the one sent last, so changes that shape nothing of it send
// nothing.
//
// [main] Only on the controller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "IChoiceObserver.h"

namespace vl {

class ChoiceMessageSender : public IChoiceObserver {
public:
    // `build` writes the message of the choices into `bytes`, or answers
    // false when there is none to send yet; `send` hands it to the
    // processor and answers whether it was delivered.
    using Build = std::function<bool(const ChoiceModel& model, std::vector<std::uint8_t>& bytes)>;
    using Send = std::function<bool(const std::vector<std::uint8_t>& bytes)>;

    ChoiceMessageSender(Build build, Send send) : build(std::move(build)), send(std::move(send)) {}

    void onChoicesChanged(const ChoiceModel& model) override { update(model, false); }
    // Sends the message of the current choices also when it was sent before
    // (a new connection). False when it could not be delivered.
    bool resend(const ChoiceModel& model) { return update(model, true); }

private:
    bool update(const ChoiceModel& model, bool always) noexcept;

    Build build;
    Send send;
    std::vector<std::uint8_t> sent;  // the message delivered last; empty: none
};

}  // namespace vl
