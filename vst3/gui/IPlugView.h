// The editor window a controller hands to the host, and the host's frame
// around it.
#pragma once

#include <cstddef>

#include "../base/FUnknown.h"

namespace Steinberg {

struct ViewRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    int32 getWidth() const noexcept { return right - left; }
    int32 getHeight() const noexcept { return bottom - top; }
};

namespace ViewType {
constexpr FIDString kEditor = "editor";
}
// On Linux the parent passed to attached is an X11 window id cast to void*.
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    VL_DECLARE_IID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    virtual tresult isPlatformTypeSupported(FIDString type) = 0;                // slot 3
    virtual tresult attached(void* parent, FIDString type) = 0;                 // slot 4
    virtual tresult removed() = 0;                                              // slot 5
    virtual tresult onWheel(float distance) = 0;                                // slot 6
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;  // slot 7
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;    // slot 8
    virtual tresult getSize(ViewRect* size) = 0;                                // slot 9
    virtual tresult onSize(ViewRect* newSize) = 0;                              // slot 10
    virtual tresult onFocus(TBool state) = 0;                                   // slot 11
    virtual tresult setFrame(IPlugFrame* frame) = 0;                            // slot 12
    virtual tresult canResize() = 0;                                            // slot 13
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;                    // slot 14
};

class IPlugFrame : public FUnknown {
public:
    VL_DECLARE_IID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;  // slot 3
};

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4);
static_assert(offsetof(ViewRect, top) == 4 && offsetof(ViewRect, right) == 8 && offsetof(ViewRect, bottom) == 12);

}  // namespace Steinberg
