// The content scale a display asks for: its Xft.dpi resource (the one
// desktops set for a HiDPI screen) over 96.
#pragma once

namespace vl::host {

// [main] Xft.dpi / 96 of the display named by the environment, within 0.25
// to 8; 1 without a display, without the resource or with a value that is
// no number.
float displayContentScale();

}  // namespace vl::host
