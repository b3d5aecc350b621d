#pragma once

#include "FUnknown.h"

namespace Steinberg {

// Host-driven set-up and tear-down of every created plug-in object.
class IPluginBase : public FUnknown {
public:
    VL_DECLARE_IID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

    virtual tresult initialize(FUnknown* context) = 0;  // slot 3
    virtual tresult terminate() = 0;                    // slot 4
};

}  // namespace Steinberg
