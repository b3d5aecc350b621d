/*
 * Runs one X11 top-level window around a plug-in view and keeps the sizes of the two in step.
 * create opens a connection and registers its descriptor with the run loop, whose callback ends in
 * drainEvents. Sizes travel two ways: resize goes from the host to X and on to the view, while a
 * ConfigureNotify from outside goes through tellViewSize, where the view may correct it. ownSizes
 * links the two by marking the echoes of the host's own requests.
 */
#include "HostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace vl::host {

using namespace Steinberg;

// The run loop's handler for the window's connection; forgets its window
// when the window goes, since the loop may still hold a reference.
class HostWindow::ConnectionHandler final : public HostObject<Linux::IEventHandler> {
public:
    explicit ConnectionHandler(HostWindow* owner) noexcept : owner(owner) {}
    void onFDIsSet(Linux::FileDescriptor) override {
        if (owner != nullptr) owner->drainEvents();
    }
    // Not counted; ~HostWindow sets it to null before the window's memory goes.
    HostWindow* owner;
};

std::unique_ptr<HostWindow> HostWindow::create(const std::string& title, const std::string& windowClass, int width,
                                               int height, HostRunLoop& loop, std::string& error) {
    std::unique_ptr<HostWindow> w(new HostWindow);
    w->connection = XOpenDisplay(nullptr);
    // From here on an early return runs the destructor on a half-built window, which skips the
    // members that are still null and closes the connection if it was opened.
    if (w->connection == nullptr) {
        error = "cannot open the X display";
        return nullptr;
    }
    Display* d = w->connection;
    w->currentWidth = std::max(1, width);
    w->currentHeight = std::max(1, height);
    const int screen = DefaultScreen(d);
    w->windowId =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w->currentWidth),
                            static_cast<unsigned>(w->currentHeight), 0, BlackPixel(d, screen), BlackPixel(d, screen));
    if (w->windowId == 0) {
        error = "cannot create the host window";
        return nullptr;
    }
    // Selects the ConfigureNotify and DestroyNotify events that drainEvents handles; the close
    // request is a ClientMessage and needs no mask.
    XSelectInput(d, w->windowId, StructureNotifyMask);

    XStoreName(d, w->windowId, title.c_str());
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, w->windowId, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // With this protocol set, a window manager's close button sends a ClientMessage instead of
    // cutting the connection.
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w->windowId, &deleteWindow, 1);
    w->deleteWindowAtom = deleteWindow;
    // Before the window is mapped, where a window manager reads it.
    std::string className = windowClass;
    XClassHint classHint{className.data(), className.data()};
    XSetClassHint(d, w->windowId, &classHint);

    XMapWindow(d, w->windowId);
    XSync(d, False);

    // Kept as a plain pointer and used again in the destructor, so the loop must outlive the
    // window.
    w->loop = &loop;
    w->plugFrame = Ref<HostPlugFrame>::adopt(new HostPlugFrame(loop));
    // The callback captures the bare pointer; the object stays at the same heap address when the
    // unique_ptr is moved to the caller.
    HostWindow* self = w.get();
    w->plugFrame->setResizeCallback(
        [self](IPlugView*, const ViewRect& rect) { self->resize(rect.getWidth(), rect.getHeight()); });
    w->handler = Ref<ConnectionHandler>::adopt(new ConnectionHandler(self));
    loop.registerEventHandler(w->handler.get(), ConnectionNumber(d));
    // XSync may already have moved events from the socket into Xlib's queue, where poll does not
    // see them, so they are read once here.
    w->drainEvents();
    return w;
}

// The order matters: the view leaves while its parent window still exists, and the descriptor
// leaves the loop before XCloseDisplay closes it. Clearing the resize callback keeps a frame that
// something else still references from calling into a dead window.
HostWindow::~HostWindow() {
    if (attachedView) remove();
    if (handler) {
        handler->owner = nullptr;
        if (loop != nullptr) loop->unregisterEventHandler(handler.get());
    }
    if (plugFrame) plugFrame->setResizeCallback(nullptr);
    if (connection != nullptr) {
        if (windowId != 0 && !windowDestroyed) XDestroyWindow(connection, windowId);
        XCloseDisplay(connection);
    }
}

bool HostWindow::attach(IPlugView* view) {
    if (view == nullptr || attachedView) return false;
    // The caller keeps its own reference; the count added here is the one attachedView takes over
    // and later releases.
    view->addRef();
    attachedView = Ref<IPlugView>::adopt(view);
    view->setFrame(plugFrame.get());
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        remove();
        return false;
    }
    ViewRect rect;
    // resizeNative rather than resize, since the size came from the view and need not go back to
    // it through onSize. It runs before limitToView, which reads the current size for a view that
    // cannot resize.
    if (view->getSize(&rect) == kResultOk) resizeNative(rect.getWidth(), rect.getHeight());
    limitToView();
    if (view->attached(reinterpret_cast<void*>(windowId), kPlatformTypeX11EmbedWindowID) != kResultOk) {
        view->setFrame(nullptr);
        attachedView.reset();
        return false;
    }
    drainEvents();
    return true;
}

void HostWindow::remove() {
    if (!attachedView) return;
    // Moving the reference out first empties attachedView, so a nested call to remove returns at
    // once and a resize during removed() no longer reaches the view.
    Ref<IPlugView> view = std::move(attachedView);
    view->removed();
    view->setFrame(nullptr);
}

void HostWindow::resize(int width, int height) {
    resizeNative(width, height);
    tellViewSize();
}

void HostWindow::resizeNative(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size sends no request and adds nothing to ownSizes, where an entry without a
    // ConfigureNotify to match would linger.
    if (width == currentWidth && height == currentHeight) return;
    currentWidth = width;
    currentHeight = height;
    // The size is still recorded once the X window is gone, so tellViewSize can go on passing it
    // to the view.
    if (windowDestroyed) return;
    ownSizes.emplace_back(width, height);
    XResizeWindow(connection, windowId, static_cast<unsigned>(currentWidth), static_cast<unsigned>(currentHeight));
    XSync(connection, False);
}

void HostWindow::limitToView() {
    if (!attachedView || windowDestroyed) return;
    // What the view makes of the smallest size is its smallest size.
    ViewRect smallest{0, 0, 1, 1};
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    // Equal minimum and maximum pin the window: a fixed view at 640 × 480 gets both as 640 × 480.
    // If neither branch applies, the flags stay 0 as allocated and no limit is set.
    if (attachedView->canResize() != kResultTrue) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = currentWidth;
        hints->min_height = hints->max_height = currentHeight;
    } else if (attachedView->checkSizeConstraint(&smallest) == kResultTrue) {
        hints->flags = PMinSize;
        hints->min_width = std::max(1, smallest.getWidth());
        hints->min_height = std::max(1, smallest.getHeight());
    }
    XSetWMNormalHints(connection, windowId, hints);
    XFree(hints);
    XFlush(connection);
}

void HostWindow::tellViewSize() {
    if (!attachedView) return;
    ViewRect rect{0, 0, currentWidth, currentHeight};
    // A size the view does not take (the window dragged below its smallest)
    // becomes the nearest it takes, for the window too.
    if (attachedView->checkSizeConstraint(&rect) == kResultTrue &&
        (rect.getWidth() != currentWidth || rect.getHeight() != currentHeight))
        resizeNative(rect.getWidth(), rect.getHeight());
    // Built anew because the view may have changed the rectangle without answering kResultTrue.
    // For a window dragged to 100 × 50 and a view that corrects this to 200 × 150, X is asked for
    // 200 × 150 and onSize gets the same.
    rect = ViewRect{0, 0, currentWidth, currentHeight};
    attachedView->onSize(&rect);
}

void HostWindow::destroyNativeWindow(bool waitForServer) {
    if (windowDestroyed || windowId == 0) return;
    XDestroyWindow(connection, windowId);
    if (waitForServer)
        XSync(connection, False);
    else
        XFlush(connection);
    // Set before the DestroyNotify is read, so that drainEvents does not take it for a destruction
    // by another client and the destructor does not destroy the window twice.
    windowDestroyed = true;
}

void HostWindow::sync() {
    if (connection == nullptr) return;
    XSync(connection, False);
    drainEvents();
}

void HostWindow::drainEvents() {
    if (connection == nullptr) return;
    while (XPending(connection) > 0) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        XNextEvent(connection, &event);
        if (event.xany.window != windowId) continue;
        switch (event.type) {
            case ClientMessage:
                if (event.xclient.format == 32 &&
                    static_cast<unsigned long>(event.xclient.data.l[0]) == deleteWindowAtom) {
                    closeSeen = true;
                    // Only reports the request; the window stays. The callback must not delete
                    // this object, as the loop goes on using its members.
                    if (onClose) onClose();
                }
                break;
            case ConfigureNotify: {
                // A size chosen outside the host (the user, the window
                // manager) reaches the view; the host's own resizes do not
                // come back a second time.
                const std::pair<int, int> size{event.xconfigure.width, event.xconfigure.height};
                const auto own = std::find(ownSizes.begin(), ownSizes.end(), size);
                if (own != ownSizes.end()) {
                    // Drops the match and the older entries before it, whose events can no longer
                    // be expected after a later one. With 800 × 600 and 900 × 700 pending, an
                    // event for 900 × 700 clears both.
                    ownSizes.erase(ownSizes.begin(), own + 1);
                } else if (size.first != currentWidth || size.second != currentHeight) {
                    currentWidth = std::max(1, event.xconfigure.width);
                    currentHeight = std::max(1, event.xconfigure.height);
                    tellViewSize();
                }
                break;
            }
            case DestroyNotify:
                if (!windowDestroyed) {  // not by destroyNativeWindow
                    windowDestroyed = true;
                    destroyedByOther = true;
                    if (onDestroyed) onDestroyed();
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace vl::host
