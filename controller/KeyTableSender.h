// Keeps the processor's key table in step with the user's choices: after
// every change that shapes it (keyboard mode, scale, the blocks' choices,
// transpose, octave, voicing, saved chords) it builds the table again and
// sends it when it differs from the one sent last. Changes that shape no
// key (the camera, the velocity range, the layout) build nothing.
//
// [main] Only on the controller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "IChoiceObserver.h"
#include "config/ConfigData.h"
#include "processor/ChoiceState.h"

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
    // What a table is built from, beside the configuration.
    struct Shape {
        std::uint8_t keyboardMode = 0xFF;  // none yet
        std::uint8_t scale = 0;
        std::array<BlockChoice, kDegreeCount> blocks{};
        std::int8_t transpose = 0;
        std::int8_t octave = 0;
        std::uint8_t voicing = 0;
        std::uint64_t savedChords = 0;  // the model's revision of them
        std::uint32_t config = 0;       // the configuration's revision

        friend bool operator==(const Shape&, const Shape&) = default;
    };

    bool update(const ChoiceModel& model, bool always) noexcept;

    const ConfigData& config;
    Send send;
    Shape built;                     // the shape of the table sent last
    std::vector<std::uint8_t> sent;  // its bytes; empty: none delivered
};

}  // namespace vl
