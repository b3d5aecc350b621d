#pragma once

#include <functional>
#include <memory>

#include <SFML/Window/ContextSettings.hpp>

#include "FrameCanvas.h"
#include "FramePresenter.h"
#include "QueueEventQueue.h"
#include "SceneDriver.h"
#include "controller/IContext.h"
#include "controller/IVSTView.h"
#include "vst3/gui/IPlugViewContentScaleSupport.h"
#include "vst3/gui/IRunLoop.h"
#include "vst3/helpers/FObject.h"

typedef struct _XDisplay Display;

namespace vl {

class XdndDragSource;

// The editor as the host sees it: a view for "X11EmbedWindowID". Attached to
// a parent window it opens its own X connection and makes a child window in
// the parent. Its frames are drawn off-screen, in a GL context of the
// editor's own (FrameCanvas), and put into the child by checked requests
// (FramePresenter): no request of the editor holds the X server, and none on
// the host's windows or the child can fail into Xlib's error handler, which
// by default ends the host. A refused request means the child is gone (the
// host destroyed the parent): frames stop there.
//
// The child window exists only between attached and removed: hosts destroy
// the parent right after removed, which takes the child with it. Frames are
// drawn once the child is viewable (at attached, or when the host maps the
// parent later and X exposes the child).
//
// The view sleeps while nothing changes: its X connection is registered
// with the host's run loop, and the timer runs only while input comes or
// frames are drawn. X input on the child, the host's keys and sizes, and a
// change of the user's choices wake it. A host whose run loop takes no file
// descriptor keeps the timer running.
//
// [main] Every operation runs on the host's UI thread; none throws.
class LinuxX11TimerView final : public Steinberg::FObject,
                                public IVSTView,
                                public Steinberg::IPlugFrame,
                                public Steinberg::Linux::ITimerHandler,
                                public Steinberg::Linux::IEventHandler,
                                public Steinberg::IPlugViewContentScaleSupport {
public:
    using RemovedCallback = std::function<void(IVSTView*)>;

    static constexpr Steinberg::int32 kDefaultFramerate = 120;
    static constexpr Steinberg::int32 kMaxFramerate = 240;
    // The size the editor opens at, and the smallest it takes, at content scale 1.
    static constexpr Steinberg::int32 kDefaultWidth = 1280;
    static constexpr Steinberg::int32 kDefaultHeight = 768;
    static constexpr Steinberg::int32 kMinWidth = 480;
    static constexpr Steinberg::int32 kMinHeight = 320;
    static constexpr float kMinContentScale = 0.25f;
    static constexpr float kMaxContentScale = 8.0f;
    // The largest side of the editor's frames, also where the GL context
    // could hold more; a smaller GL limit lowers it once the context exists.
    static constexpr int kMaxDrawingSide = FrameCanvas::kMaxSide;

    // `owner` (may be null) is kept alive with a counted reference until the
    // scene is gone, since the scene works on `context`, which it owns.
    // `removed` is called at the end of removed and when the view goes.
    LinuxX11TimerView(IContext& context, const Steinberg::ViewRect& size, RemovedCallback removed,
                      Steinberg::FUnknown* owner = nullptr);
    ~LinuxX11TimerView() override;

    // IPlugView
    Steinberg::tresult isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult removed() override;
    Steinberg::tresult onWheel(float distance) override;
    Steinberg::tresult onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult onFocus(Steinberg::TBool state) override;
    Steinberg::tresult setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult canResize() override;
    // Keeps the left and top edges and makes each side at least the minimum
    // at the content scale (within maxDrawingSide()) and at most maxDrawingSide().
    Steinberg::tresult checkSizeConstraint(Steinberg::ViewRect* rect) override;

    // IPlugViewContentScaleSupport: factors within kMinContentScale to
    // kMaxContentScale (else kInvalidArgument, nothing changes). Texts, lines
    // and hit tests follow; a view still at its default size asks the host's
    // frame for the default size at the new factor (before attached it
    // takes it at once).
    Steinberg::tresult setContentScaleFactor(ScaleFactor factor) override;
    float contentScale() const noexcept { return scale; }

    // IVSTView
    void onHostMessage(Steinberg::Vst::IMessage* message) override;
    void setFramerate(Steinberg::int32 framesPerSecond) override;
    Steinberg::int32 getFramerate() override { return framesPerSecond; }

    // IPlugFrame: resizes the canvas and the camera only; the stored size
    // and the child window stay.
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // ITimerHandler: one tick, the X events then one frame; after a while
    // of ticks with nothing to do the timer stops (the view sleeps).
    void onTimer() override;
    // IEventHandler: X has something for the view's connection. The events
    // are queued; a sleeping view wakes and runs a tick at once.
    void onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;

    Steinberg::tresult queryInterface(const Steinberg::TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(FObject)
    VL_OBJ_METHODS(LinuxX11TimerView, FObject)

    bool isAttached() const noexcept { return attachedToParent; }
    bool isTimerRegistered() const noexcept { return timerRegistered; }
    // Whether the host's run loop watches the view's X connection.
    bool isConnectionWatched() const noexcept { return connectionWatched; }
    unsigned long childWindow() const noexcept { return child; }
    Display* display() const noexcept { return connection; }
    // What the scene draws into, while attached to a child that exists; else null.
    sf::RenderTexture* drawingTarget() noexcept { return windowLive() ? &canvas.target() : nullptr; }
    // The largest side the frames take: kMaxDrawingSide, or less when the
    // GL context's viewport or renderbuffer limits are smaller.
    int maxDrawingSide() const noexcept { return canvas.maxSide(); }
    SceneDriver& sceneDriver() noexcept { return driver; }
    FramePresenter::Path presentPath() const noexcept { return presenter.path(); }
    FrameCanvas& frameCanvas() noexcept { return canvas; }
    // The next tick draws a whole frame, changed or not; a sleeping view wakes for it.
    void redraw() {
        driver.invalidate();
        wake();
    }
    // Puts the canvas's last finished frame into the child; false (and the
    // child marked gone) when X refused the frame before it.
    bool presentFrame();
    // The drag out of the window, once the first one began; else null.
    const XdndDragSource* dragSource() const noexcept { return drag.get(); }

private:
    bool createChild(unsigned long parent);
    // The canvas (made once), the presenter on the child, the child's input
    // and a new scene; false when GL or the child's pixels are of no use. A
    // child X destroyed meanwhile is marked gone.
    bool openDrawing();
    void destroyWindows();
    void stopHeldChord();
    // Queues the child's events; whether there were any.
    bool pumpX11Events();
    // One frame of the scene when something shown changed, put into the child.
    bool drawFrame();
    // The X events, then a frame; whether there was anything to do.
    bool tick();
    // Starts the drag the scene asked for, if it did.
    void startDrag();
    Steinberg::tresult hostKey(bool pressed, Steinberg::char16 key, Steinberg::int16 keyCode,
                               Steinberg::int16 modifiers) noexcept;
    // Starts the timer again (the connection's events, the host's keys, a
    // change of the choices or of the size need a tick).
    void wake();
    void childGoneNow();
    void registerTimer();
    void unregisterTimer();
    void watchConnection();
    void unwatchConnection();
    bool windowLive() const noexcept;

    Steinberg::ViewRect size;
    RemovedCallback removedCallback;
    Steinberg::FUnknown* owner;
    IContext* context;
    SceneDriver driver;
    QueueEventQueue events;
    // Made on the first attached and kept to the end: it belongs to no window.
    FrameCanvas canvas;
    FramePresenter presenter;  // open on the current child
    sf::ContextSettings contextSettings;
    Display* connection = nullptr;         // the view's own X connection
    std::unique_ptr<XdndDragSource> drag;  // on `connection`, from the first drag on
    unsigned long child = 0;
    bool childGone = false;     // X destroyed the child (with its parent)
    bool drawing = false;       // the presenter and the scene are made for the current child
    bool viewable = false;      // the child was viewable at attached or exposed since
    bool focusPending = false;  // the child takes the focus once viewable
    bool attachedToParent = false;
    Steinberg::Linux::IRunLoop* runLoop = nullptr;  // one counted reference
    Steinberg::IPlugFrame* frame = nullptr;         // the host's frame, one counted reference
    float scale = 1.0f;
    bool timerRegistered = false;
    bool connectionWatched = false;
    bool inTick = false;
    int idleTicks = 0;  // timer ticks in a row with nothing to do
    Steinberg::int32 framesPerSecond = kDefaultFramerate;
};

}  // namespace vl
