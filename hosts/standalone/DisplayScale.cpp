/*
 * Reads a text resource over a display connection of its own and turns it into a scale, which
 * stays 1 unless every step succeeds.
 */
#include "DisplayScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

namespace vl::host {

float displayContentScale() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1.0f;
    float scale = 1.0f;
    // The resources as the server held them when the connection opened.
    if (const char* resources = XResourceManagerString(display); resources != nullptr) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources); database != nullptr) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
                char* end = nullptr;
                const float dpi = std::strtof(value.addr, &end);
                // 192 dpi gives 2. The limits 24 and 768 are 0.25 and 8 times 96; a value outside
                // them, or a NaN, leaves the scale at 1.
                if (end != value.addr && dpi >= 24.0f && dpi <= 768.0f) scale = dpi / 96.0f;
            }
            // value.addr points into the database, so this waits until the number is parsed.
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return scale;
}

}  // namespace vl::host
