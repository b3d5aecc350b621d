// X requests made on an Xlib connection whose errors come back as replies
// (XCB's checked requests) instead of reaching Xlib's error handler, which
// in a host's process by default ends the process.
#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

typedef struct _XDisplay Display;

namespace vl {

// [main] Whether X carried out the checked request (a round trip, unless the
// server has answered a later one); its error, if any, is dropped.
bool carriedOut(xcb_connection_t* connection, xcb_void_cookie_t cookie) noexcept;

struct WindowState {
    bool viewable = false;  // mapped, and every ancestor mapped
};

// [main] The window's state from a round trip; none when `window` names no
// window (never made, or destroyed).
std::optional<WindowState> probeWindow(Display* display, unsigned long window) noexcept;

// [main] A new InputOutput window of the given size in `parent`, with a
// black background and no event mask; 0 when X refuses it (a parent that
// does not exist, a size X cannot carry).
unsigned long createChildWindow(Display* display, unsigned long parent, unsigned width, unsigned height) noexcept;

// [main] Sets the window's 32-bit property `property` (of type `property`
// too) to `values`, then maps the window above its siblings; false when X
// refused either (the window is gone).
bool setPropertyAndMap(Display* display, unsigned long window, unsigned long property, const long* values,
                       std::uint32_t count) noexcept;

// [main] Each one round trip; false when X refused the request (the window
// is gone, or for the focus, not viewable).
bool selectWindowInput(Display* display, unsigned long window, std::uint32_t eventMask) noexcept;
bool focusWindow(Display* display, unsigned long window) noexcept;
bool resizeWindow(Display* display, unsigned long window, unsigned width, unsigned height) noexcept;
bool destroyWindow(Display* display, unsigned long window) noexcept;

}  // namespace vl
