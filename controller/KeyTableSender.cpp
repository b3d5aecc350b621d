#include "KeyTableSender.h"

#include "ChoiceModel.h"
#include "chords/KeyTableBuilder.h"

namespace vl {

KeyTableSender::KeyTableSender(const ConfigData& config, Send send)
    : ChoiceMessageSender(
          [&config](const ChoiceModel& model, std::vector<std::uint8_t>& bytes) {
              const ChoiceState& choices = model.state();
              // The configuration moves to the choices' scale before they name it (a
              // restore, a scale switch); a table of the wrong scale is never built.
              if (choices.scale != config.scaleIndex) return false;
              bytes = encodeKeyTable(buildKeyTable(choices, config));
              return true;
          },
          std::move(send)) {}

}  // namespace vl
