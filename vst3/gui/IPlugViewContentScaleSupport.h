// A view's answer to the host's content scale: how many pixels the host's
// screen has per unit of a screen at 96 dots per inch.
#pragma once

#include "../base/FUnknown.h"

namespace Steinberg {

class IPlugViewContentScaleSupport : public FUnknown {
public:
    VL_DECLARE_IID(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

    using ScaleFactor = float;

    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;  // slot 3
};

static_assert(sizeof(IPlugViewContentScaleSupport::ScaleFactor) == 4 &&
              alignof(IPlugViewContentScaleSupport::ScaleFactor) == 4);
// An interface is its table pointer alone.
static_assert(sizeof(IPlugViewContentScaleSupport) == sizeof(void*));

}  // namespace Steinberg
