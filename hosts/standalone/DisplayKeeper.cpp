/*
 * Ties an X connection to the object's lifetime; a failed open leaves null, which ok() reports.
 */
#include "DisplayKeeper.h"

#include <X11/Xlib.h>

namespace vl::host {

DisplayKeeper::DisplayKeeper() : connection(XOpenDisplay(nullptr)) {}

DisplayKeeper::~DisplayKeeper() {
    if (connection != nullptr) XCloseDisplay(connection);
}

}  // namespace vl::host
