/*
 * Asks the window manager for the usable area first and falls back on the screen size. displayRoom
 * opens a connection of its own, workArea reads the root window's properties through
 * rootCardinals, and a missing or implausible answer at either step leads to the margin rule.
 * Nothing is kept between calls.
 */
#include "DisplayRoom.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace vl::host {

namespace {

// The CARDINALs of a property on the root window, or none.
std::optional<std::vector<unsigned long>> rootCardinals(Display* display, const char* name) {
    // True looks up an existing atom only, so a property name unknown to the server gives None
    // instead of creating the atom.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) != Success)
        return std::nullopt;
    std::optional<std::vector<unsigned long>> values;
    // Format 32 comes as longs, whatever their width.
    if (data != nullptr && type == XA_CARDINAL && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.emplace(longs, longs + count);
    }
    // Xlib allocates the data even for a property of another type or format, so it is freed on
    // both paths, after the copy.
    if (data != nullptr) XFree(data);
    return values;
}

// The work area of the desktop shown (the first when none is named): x, y,
// width, height for each desktop.
std::optional<DisplayRoom> workArea(Display* display) {
    const auto areas = rootCardinals(display, "_NET_WORKAREA");
    if (!areas) return std::nullopt;
    const auto current = rootCardinals(display, "_NET_CURRENT_DESKTOP");
    const unsigned long desktop = current && !current->empty() ? current->front() : 0;
    // Each desktop takes four values: 8 values hold desktops 0 and 1, so desktop 2 is refused
    // before any indexing, while desktop 1 finds its width at 6 and its height at 7.
    if (desktop >= areas->size() / 4) return std::nullopt;
    const unsigned long width = (*areas)[desktop * 4 + 2];
    const unsigned long height = (*areas)[desktop * 4 + 3];
    const auto screenWidth = static_cast<unsigned long>(DisplayWidth(display, DefaultScreen(display)));
    const auto screenHeight = static_cast<unsigned long>(DisplayHeight(display, DefaultScreen(display)));
    // The upper limits also keep the casts to int in range.
    if (width == 0 || height == 0 || width > screenWidth || height > screenHeight) return std::nullopt;
    return DisplayRoom{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

DisplayRoom displayRoom() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    DisplayRoom room;
    if (const auto area = workArea(display)) {
        room = *area;
    } else {
        const int width = DisplayWidth(display, DefaultScreen(display));
        const int height = DisplayHeight(display, DefaultScreen(display));
        // In whole pixels: 1920 by 1080 becomes 1824 by 1026.
        room = DisplayRoom{width - width / 20, height - height / 20};
    }
    XCloseDisplay(display);
    return room;
}

}  // namespace vl::host
