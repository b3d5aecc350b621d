#include "KeyTableSender.h"

#include "ChoiceModel.h"
#include "blocks/KeyTableBuilder.h"

namespace vl {

bool KeyTableSender::update(const ChoiceModel& model, bool always) noexcept {
    const ChoiceState& choices = model.state();
    // The configuration moves to the choices' scale before they name it (a
    // restore, a scale switch); a table of the wrong scale is never built.
    if (choices.scale != config.scaleIndex) return false;
    const Shape shape{choices.keyboardMode,        choices.scale,  choices.blocks,
                      choices.transpose,           choices.octave, choices.voicing,
                      model.savedChordsRevision(), config.revision};
    if (!always && shape == built) return true;
    try {
        std::vector<std::uint8_t> bytes = encodeKeyTable(buildKeyTable(choices, config));
        if (!always && bytes == sent) {
            built = shape;
            return true;
        }
        if (!send(bytes)) {
            built = Shape{};  // the next change sends it again
            sent.clear();
            return false;
        }
        built = shape;
        sent.swap(bytes);
        return true;
    } catch (...) {
        built = Shape{};
        sent.clear();
        return false;  // out of memory: the processor keeps the previous table
    }
}

}  // namespace vl
