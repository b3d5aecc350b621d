// Keeps the processor's key chords in step with the user's choices: after
// every change it builds them again for the blocks of the scale the choices
// name (every other scale keeps the chords a switch to it shows) and the
// saved chords, and sends them when they differ from those sent last, so
// changes that shape no key (the camera, the velocity range, the transpose)
// send nothing. The processor picks each key's chord by the settings itself.
//
// [main] Only on the controller's thread.
#pragma once

#include "ChoiceMessageSender.h"
#include "ScaleCatalog.h"
#include "config/ConfigData.h"

namespace vl {

class KeyChordSender final : public ChoiceMessageSender {
public:
    KeyChordSender(const ConfigData& config, ScaleCatalog& catalog, Send send);

    // The key chords of `choices` for the first `scaleCount` scales; `config`
    // holds the choices' scale.
    static KeyChordSet build(const ChoiceState& choices, std::size_t scaleCount, const ConfigData& config,
                             ScaleCatalog& catalog);
};

}  // namespace vl
