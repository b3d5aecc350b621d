// The host's top-level window that a plug-in view is embedded in, on its own
// X connection, with its events drained by the host's run loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostObject.h"
#include "HostPlugFrame.h"
#include "HostRunLoop.h"
#include "vst3/gui/IPlugView.h"

typedef struct _XDisplay Display;

namespace vl::host {

// [main] Lives on the thread that drives the run loop. Every size that
// reaches X is at least 1 × 1.
class HostWindow {
public:
    // Opens a connection, creates and maps the window and registers the
    // connection with `loop`. Null on failure, with the reason in `error`.
    // `windowClass` is the window's WM_CLASS (name and class), by which a
    // desktop matches the window to its menu entry and icon.
    static std::unique_ptr<HostWindow> create(const std::string& title, const std::string& windowClass, int width,
                                              int height, HostRunLoop& loop, std::string& error);
    // Removes a view still attached, destroys the window (unless the host
    // destroyed it already) and closes the connection.
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Hands the view this window's frame, checks the platform type, takes the
    // view's size for the window, tells a window manager the sizes the view
    // takes (its smallest, or only its own when it cannot resize) and
    // attaches the view to it. True when the view accepted the window. The
    // window holds a reference until remove. A size chosen outside the host
    // goes through the view's checkSizeConstraint before onSize.
    bool attach(Steinberg::IPlugView* view);
    // removed, then setFrame(nullptr); the reference is released.
    void remove();
    // Resizes the window and tells the view through onSize.
    void resize(int width, int height);
    // Destroys the X window, as hosts do right after removing a view; with
    // `waitForServer` false the request is only flushed, so that a view's
    // connection may not have heard of it yet.
    void destroyNativeWindow(bool waitForServer = true);
    // Reads what arrived on the connection (the run loop does this too).
    void drainEvents();
    // Waits until the server has handled every request of this connection,
    // then reads what arrived: the events of everything the server did
    // before now.
    void sync();

    bool closeRequested() const noexcept { return closeSeen; }
    void setCloseCallback(std::function<void()> callback) { onClose = std::move(callback); }
    // Runs when another X client destroys the window.
    void setDestroyCallback(std::function<void()> callback) { onDestroyed = std::move(callback); }
    bool destroyedElsewhere() const noexcept { return destroyedByOther; }

    unsigned long window() const noexcept { return windowId; }
    Display* display() const noexcept { return connection; }
    HostPlugFrame& frame() const noexcept { return *plugFrame; }
    Steinberg::IPlugView* view() const noexcept { return attachedView.get(); }
    int width() const noexcept { return currentWidth; }
    int height() const noexcept { return currentHeight; }

private:
    class ConnectionHandler;

    HostWindow() = default;
    void resizeNative(int width, int height);
    void tellViewSize();
    void limitToView();

    Display* connection = nullptr;
    unsigned long windowId = 0;
    bool windowDestroyed = false;
    unsigned long deleteWindowAtom = 0;
    int currentWidth = 1;
    int currentHeight = 1;
    bool closeSeen = false;
    bool destroyedByOther = false;
    // Sizes this host asked X for whose ConfigureNotify has not come back.
    std::vector<std::pair<int, int>> ownSizes;
    std::function<void()> onClose;
    std::function<void()> onDestroyed;
    HostRunLoop* loop = nullptr;
    Ref<HostPlugFrame> plugFrame;
    Ref<ConnectionHandler> handler;
    Ref<Steinberg::IPlugView> attachedView;
};

}  // namespace vl::host
