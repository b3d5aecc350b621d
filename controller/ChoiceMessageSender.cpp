#include "ChoiceMessageSender.h"

namespace vl {

bool ChoiceMessageSender::update(const ChoiceModel& model, bool always) noexcept {
    try {
        std::vector<std::uint8_t> bytes;
        if (!build(model, bytes)) return false;
        if (!always && bytes == sent) return true;
        if (!send(bytes)) {
            sent.clear();  // the next change sends it again
            return false;
        }
        sent.swap(bytes);
        return true;
    } catch (...) {
        sent.clear();
        return false;  // out of memory: the processor keeps the previous message
    }
}

}  // namespace vl
