#pragma once

#include "../base/FUnknown.h"

namespace Steinberg::Vst {

// The host context given to initialize; it creates message objects.
class IHostApplication : public FUnknown {
public:
    VL_DECLARE_IID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

    virtual tresult getName(String128 name) = 0;                         // slot 3
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;  // slot 4
};

}  // namespace Steinberg::Vst
