#pragma once

#include "IMessage.h"

namespace Steinberg::Vst {

// The link the host sets up between processor and controller (usually
// through a proxy of its own).
class IConnectionPoint : public FUnknown {
public:
    VL_DECLARE_IID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

    virtual tresult connect(IConnectionPoint* other) = 0;     // slot 3
    virtual tresult disconnect(IConnectionPoint* other) = 0;  // slot 4
    virtual tresult notify(IMessage* message) = 0;            // slot 5
};

}  // namespace Steinberg::Vst
