// Keeps the processor's key table in step with the user's choices: after
// every change it builds the table again (all 128 keys take some 15 µs) and
// sends it when it differs from the one sent last, so changes that shape no
// key (the camera, the velocity range, the layout) send nothing.
//
// [main] Only on the controller's thread.
#pragma once

#include "ChoiceMessageSender.h"
#include "config/ConfigData.h"

namespace vl {

class KeyTableSender final : public ChoiceMessageSender {
public:
    KeyTableSender(const ConfigData& config, Send send);
};

}  // namespace vl
