/*
 * Makes window requests through the XCB connection beneath an Xlib display and waits for the
 * server's verdict on each. The functions turn away a null display or a zero window first, then
 * send a checked request and pass its cookie to carriedOut, which reduces the outcome to a bool.
 * The probe instead reads a reply, since its request returns data. Nothing is kept between calls.
 */
#include "CheckedX11.h"

#include <cstdlib>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vl {
namespace {

// Runs before XGetXCBConnection, which needs a real display; 0 is X's None and names no window.
bool usable(Display* display, unsigned long window) noexcept { return display != nullptr && window != 0; }

}  // namespace

bool carriedOut(xcb_connection_t* connection, xcb_void_cookie_t cookie) noexcept {
    // Null means the server reported no error; otherwise XCB hands over an allocated error that
    // the caller must free.
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

std::optional<WindowState> probeWindow(Display* display, unsigned long window) noexcept {
    if (!usable(display, window)) return std::nullopt;
    xcb_connection_t* connection = XGetXCBConnection(display);
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)), &error);
    std::free(error);
    // An error comes in place of a reply, so a missing window ends here, while an unmapped one
    // gives a state with viewable false.
    if (reply == nullptr) return std::nullopt;
    WindowState state;
    state.viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return state;
}

unsigned long createChildWindow(Display* display, unsigned long parent, unsigned width, unsigned height) noexcept {
    // X refuses a zero side, and the upper bound keeps the 16-bit casts below from wrapping: 65636
    // would become 100.
    if (!usable(display, parent) || width == 0 || height == 0 || width > 32767 || height > 32767) return 0;
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_window_t child = xcb_generate_id(connection);
    if (child == static_cast<xcb_window_t>(-1)) return 0;  // no ids left
    const std::uint32_t background = static_cast<std::uint32_t>(BlackPixel(display, DefaultScreen(display)));
    const xcb_void_cookie_t cookie =
        xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, child, static_cast<xcb_window_t>(parent), 0, 0,
                                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    // The id was chosen on the client side before the window existed, so it is handed out only
    // once the server confirms the creation.
    return carriedOut(connection, cookie) ? child : 0;
}

bool setPropertyAndMap(Display* display, unsigned long window, unsigned long property, const long* values,
                       std::uint32_t count) noexcept {
    // The limit of 64 is the size of the wire array below.
    if (!usable(display, window) || (values == nullptr && count > 0) || count > 64) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    const auto id = static_cast<xcb_window_t>(window);
    const auto atom = static_cast<xcb_atom_t>(property);
    std::uint32_t wire[64];  // X carries 32-bit items as 32 bits, Xlib's longs notwithstanding
    for (std::uint32_t i = 0; i < count; ++i) wire[i] = static_cast<std::uint32_t>(values[i]);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // The order matters: the property is in place before the window appears, and a refusal skips
    // the steps after it, so a window whose property failed is not mapped here.
    return carriedOut(connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32,
                                                              count, wire)) &&
           carriedOut(connection, xcb_configure_window_checked(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above)) &&
           carriedOut(connection, xcb_map_window_checked(connection, id));
}

// The mask replaces the one this client had on the window, so pass every event wanted, not just
// the new ones.
bool selectWindowInput(Display* display, unsigned long window, std::uint32_t eventMask) noexcept {
    if (!usable(display, window)) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    return carriedOut(connection, xcb_change_window_attributes_checked(connection, static_cast<xcb_window_t>(window),
                                                                       XCB_CW_EVENT_MASK, &eventMask));
}

bool focusWindow(Display* display, unsigned long window) noexcept {
    if (!usable(display, window)) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    // If the window later stops being viewable, the focus reverts to its closest viewable
    // ancestor.
    return carriedOut(connection, xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT,
                                                              static_cast<xcb_window_t>(window), XCB_CURRENT_TIME));
}

bool resizeWindow(Display* display, unsigned long window, unsigned width, unsigned height) noexcept {
    if (!usable(display, window)) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    // X reads the values in the order of the mask bits, width before height.
    const std::uint32_t sides[2] = {width, height};
    return carriedOut(connection,
                      xcb_configure_window_checked(connection, static_cast<xcb_window_t>(window),
                                                   XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, sides));
}

// X destroys the window's children with it; a second call on a window already gone returns false.
bool destroyWindow(Display* display, unsigned long window) noexcept {
    if (!usable(display, window)) return false;
    xcb_connection_t* connection = XGetXCBConnection(display);
    return carriedOut(connection, xcb_destroy_window_checked(connection, static_cast<xcb_window_t>(window)));
}

}  // namespace vl
