// The room a new top-level window has on the display: the desktop's work
// area (the screen less its panels and docks), as a window manager names it,
// else the screen less a margin for what may take part of it.
#pragma once

namespace vl::host {

struct DisplayRoom {
    int width = 0;
    int height = 0;
};

// [main] The width and height of the current desktop's _NET_WORKAREA on the
// display named by the environment, else its default screen less a
// twentieth of each side; zeros without a display.
DisplayRoom displayRoom();

}  // namespace vl::host
