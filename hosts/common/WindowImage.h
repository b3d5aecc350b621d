// A window's size and pixels as the X server has them, for tests and host
// tools that look at what a window shows.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vl::host {

struct Size {
    int width;
    int height;
    friend bool operator==(const Size&, const Size&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << "x" << s.height; }
};

inline Size windowSize(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return {0, 0};
    return {attributes.width, attributes.height};
}

// A window's pixels as 0xRRGGBB, read with XGetImage.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // Whether the rectangle [x0, x1) × [y0, y1) holds the same pixels in both images.
    bool sameIn(const WindowImage& other, int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != other.at(x, y)) return false;
        return true;
    }
};

inline WindowImage readWindow(Display* display, unsigned long window) {
    WindowImage out;
    const Size size = windowSize(display, window);
    if (size.width <= 0 || size.height <= 0) return out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.reserve(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            out.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu));
    XDestroyImage(image);
    return out;
}

}  // namespace vl::host
