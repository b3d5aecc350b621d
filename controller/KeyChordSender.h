// Keeps the processor's key chords in step with the user's choices: after
// every change it builds them again for the blocks of the scale the choices
// name (every other scale keeps the chords a switch to it shows) and the
// saved chords, and sends them when they differ from those sent last, so
// changes that shape no key (the camera, the velocity range, the transpose)
// send nothing. The processor picks each key's chord by the settings itself.
//
// [main] Only on the controller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "IChoiceObserver.h"
#include "ScaleCatalog.h"
#include "config/ConfigData.h"

namespace vl {

class KeyChordSender final : public IChoiceObserver {
public:
    // `send` hands the encoded chords to the processor; true when delivered.
    using Send = std::function<bool(const std::vector<std::uint8_t>& bytes)>;

    KeyChordSender(const ConfigData& config, ScaleCatalog& catalog, Send send)
        : config(config), catalog(catalog), send(std::move(send)) {}

    // The key chords of `choices` for the first `scaleCount` scales; `config`
    // holds the choices' scale.
    static KeyChordSet build(const ChoiceState& choices, std::size_t scaleCount, const ConfigData& config,
                             ScaleCatalog& catalog);

    void onChoicesChanged(const ChoiceModel& model) override { update(model, false); }
    // Sends the chords of the current choices also when they were sent
    // before (a new connection). False when they could not be delivered.
    bool resend(const ChoiceModel& model) { return update(model, true); }

private:
    bool update(const ChoiceModel& model, bool always) noexcept;

    const ConfigData& config;
    ScaleCatalog& catalog;
    Send send;
    std::vector<std::uint8_t> sent;  // the chords delivered last; empty: none
};

}  // namespace vl
