#include "KeyChordSender.h"

#include "ChoiceModel.h"

namespace vl {

KeyChordSet KeyChordSender::build(const ChoiceState& choices, std::size_t scaleCount, const ConfigData& config,
                                  ScaleCatalog& catalog) {
    KeyChordSet set;
    set.scaleCount = static_cast<std::uint8_t>(std::min<std::size_t>(scaleCount, kMaxSetScales));
    for (std::size_t s = 0; s < set.scaleCount; ++s)
        set.chords[s] = s == choices.scale ? buildScaleChords(choices.blocks, config) : catalog.defaultChords(s);
    set.saved = buildSavedKeyTable(choices.savedChords);
    return set;
}

bool KeyChordSender::update(const ChoiceModel& model, bool always) noexcept {
    const ChoiceState& choices = model.state();
    // The configuration moves to the choices' scale before they name it (a
    // restore, a scale switch); chords of the wrong scale are never built.
    if (choices.scale != config.scaleIndex || choices.scale >= kMaxSetScales) return false;
    try {
        std::vector<std::uint8_t> bytes =
            encodeKeyChordSet(build(choices, model.scaleShapes().size(), config, catalog));
        if (!always && bytes == sent) return true;
        if (!send(bytes)) {
            sent.clear();  // the next change sends them again
            return false;
        }
        sent.swap(bytes);
        return true;
    } catch (...) {
        sent.clear();
        return false;  // out of memory: the processor keeps the previous chords
    }
}

}  // namespace vl
