#include "KeyChordSender.h"

#include "ChoiceModel.h"

namespace vl {

KeyChordSender::KeyChordSender(const ConfigData& config, ScaleCatalog& catalog, Send send)
    : ChoiceMessageSender(
          [&config, &catalog](const ChoiceModel& model, std::vector<std::uint8_t>& bytes) {
              const ChoiceState& choices = model.state();
              // The configuration moves to the choices' scale before they name it (a
              // restore, a scale switch); chords of the wrong scale are never built.
              if (choices.scale != config.scaleIndex || choices.scale >= kMaxSetScales) return false;
              bytes = encodeKeyChordSet(build(choices, model.scaleShapes().size(), config, catalog));
              return true;
          },
          std::move(send)) {}

KeyChordSet KeyChordSender::build(const ChoiceState& choices, std::size_t scaleCount, const ConfigData& config,
                                  ScaleCatalog& catalog) {
    KeyChordSet set;
    set.scaleCount = static_cast<std::uint8_t>(std::min<std::size_t>(scaleCount, kMaxSetScales));
    for (std::size_t s = 0; s < set.scaleCount; ++s)
        set.chords[s] = s == choices.scale ? buildScaleChords(choices.blocks, config) : catalog.defaultChords(s);
    set.saved = buildSavedKeyTable(choices.savedChords);
    return set;
}

}  // namespace vl
