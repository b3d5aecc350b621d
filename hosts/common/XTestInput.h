// Real input for display tests and host tools: pointer motion, buttons and
// keys made by the X server's XTest extension, on a connection of its own,
// so they reach windows exactly as a user's input does. Whoever includes it
// links the XTest library (X11::Xtst).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vl::host {

class XTestInput {
public:
    XTestInput() : display(XOpenDisplay(nullptr)) {
        int event = 0, error = 0, major = 0, minor = 0;
        available = display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
    }
    ~XTestInput() {
        if (display != nullptr) XCloseDisplay(display);
    }
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // False when there is no display or the server lacks XTest.
    bool ok() const noexcept { return available; }

    // Moves the pointer to (x, y) relative to the window's top-left corner.
    void moveTo(unsigned long window, int x, int y) {
        const int screen = DefaultScreen(display);
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, RootWindow(display, screen), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, screen, rootX, rootY, CurrentTime);
        XSync(display, False);
    }
    // Buttons 1 to 9 (1 left, 2 middle, 3 right, 4 to 7 the wheels).
    void pressButton(unsigned button) { fakeButton(button, true); }
    void releaseButton(unsigned button) { fakeButton(button, false); }
    void click(unsigned button) {
        pressButton(button);
        releaseButton(button);
    }
    // Keys by keysym (XK_c, XK_space, ...).
    void pressKey(KeySym keysym) { fakeKey(keysym, true); }
    void releaseKey(KeySym keysym) { fakeKey(keysym, false); }
    void tap(KeySym keysym) {
        pressKey(keysym);
        releaseKey(keysym);
    }

private:
    void fakeButton(unsigned button, bool press) {
        if (button < 1 || button > 9) return;
        XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
        XSync(display, False);
    }
    void fakeKey(KeySym keysym, bool press) {
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code == 0) return;
        XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
        XSync(display, False);
    }

    Display* display;
    bool available = false;
};

}  // namespace vl::host
