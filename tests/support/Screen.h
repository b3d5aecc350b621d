// The screen as a test sees it, on a connection of its own: top-level
// windows found by title, the editor's window inside one, what it shows,
// where the pointer is, and what a window manager would send or do.
//
// The windows it looks at belong to another process (vela-blocks) and may
// go at any moment, also between finding a window and asking about it, so
// a request can fail with BadWindow. Xlib's default handler would end the
// test process then, leaving the program under test running. The programs
// that use this class host no plug-in of their own, so the screen answers
// such a failure itself, process-wide: the request reads as failed (its
// reply is zero) and the test goes on.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vl::test {

class Screen {
public:
    Screen() : display(XOpenDisplay(nullptr)) { XSetErrorHandler(&ignoreFailedRequest); }
    ~Screen() {
        if (display != nullptr) XCloseDisplay(display);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool ok() const { return display != nullptr; }

    static int ignoreFailedRequest(Display*, XErrorEvent*) { return 0; }
    Display* connection() const { return display; }

    // A viewable top-level window with this title, or 0.
    unsigned long topLevel(const std::string& title) {
        unsigned long found = 0;
        for (unsigned long w : children(DefaultRootWindow(display))) {
            char* name = nullptr;
            if (XFetchName(display, w, &name) != 0 && name != nullptr) {
                if (title == name && viewable(w)) found = w;
                XFree(name);
            }
            if (found != 0) break;
        }
        return found;
    }
    // The viewable child of `parent` that takes button presses, or 0: the
    // editor's window once it listens for the pointer.
    unsigned long inputChild(unsigned long parent) {
        for (unsigned long w : children(parent)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable &&
                (a.all_event_masks & ButtonPressMask) != 0)
                return w;
        }
        return 0;
    }
    // True once the window shows something other than black, its
    // background: the editor has drawn a frame, so it is attached and its
    // timer runs.
    bool drawn(unsigned long w) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, w, &a) == 0 || a.map_state != IsViewable) return false;
        XImage* image = XGetImage(display, w, 0, 0, 8, 8, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        bool shows = false;
        for (int y = 0; y < 8 && !shows; ++y)
            for (int x = 0; x < 8 && !shows; ++x) shows = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(image);
        return shows;
    }
    // Waits until a top-level window with this title holds an editor that
    // has drawn; both windows, or zeros after the limit.
    std::pair<unsigned long, unsigned long> waitForEditor(const std::string& title, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (const unsigned long window = topLevel(title); window != 0)
                if (const unsigned long editor = inputChild(window); editor != 0 && drawn(editor))
                    return {window, editor};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {0, 0};
    }
    // The window's size on the server; {0, 0} when it is gone.
    std::pair<int, int> size(unsigned long w) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, w, &a) == 0) return {0, 0};
        return {a.width, a.height};
    }
    // The child of `parent` under the pointer, or 0.
    unsigned long underPointer(unsigned long parent) {
        Window root = 0, child = 0;
        int rx = 0, ry = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (XQueryPointer(display, parent, &root, &child, &rx, &ry, &x, &y, &mask) == 0) return 0;
        return child;
    }
    // What a window manager sends when the user closes the window.
    void requestClose(unsigned long w) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = w;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &close);
        XSync(display, False);
    }
    // What a window manager does when the user clicks a window: the
    // keyboard's input goes to it, and to the window under the pointer
    // inside it.
    void focus(unsigned long w) {
        XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    // Another client destroys the window, as a misbehaving program might.
    void destroy(unsigned long w) {
        XDestroyWindow(display, w);
        XSync(display, False);
    }
    // The server closes the connection of the client that made the
    // window, as xkill does.
    void killClient(unsigned long w) {
        XKillClient(display, w);
        XSync(display, False);
    }
    // What the user dragging the window's edge amounts to.
    void resize(unsigned long w, int width, int height) {
        XResizeWindow(display, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
    }

private:
    bool viewable(unsigned long w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable;
    }
    std::vector<unsigned long> children(unsigned long parent) {
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<unsigned long> out;
        if (XQueryTree(display, parent, &root, &up, &list, &count) == 0) return out;
        out.assign(list, list + count);
        if (list != nullptr) XFree(list);
        return out;
    }

    Display* display;
};

}  // namespace vl::test
