#include "KeyTableSender.h"

#include "ChoiceModel.h"
#include "chords/KeyTableBuilder.h"

namespace vl {

bool KeyTableSender::update(const ChoiceModel& model, bool always) noexcept {
    const ChoiceState& choices = model.state();
    // The configuration moves to the choices' scale before they name it (a
    // restore, a scale switch); a table of the wrong scale is never built.
    if (choices.scale != config.scaleIndex) return false;
    try {
        std::vector<std::uint8_t> bytes = encodeKeyTable(buildKeyTable(choices, config));
        if (!always && bytes == sent) return true;
        if (!send(bytes)) {
            sent.clear();  // the next change sends it again
            return false;
        }
        sent.swap(bytes);
        return true;
    } catch (...) {
        sent.clear();
        return false;  // out of memory: the processor keeps the previous table
    }
}

}  // namespace vl
