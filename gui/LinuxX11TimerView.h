#pragma once

#include <functional>
#include <memory>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/ContextSettings.hpp>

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
// a parent window it opens its own X connection, makes a child window with a
// drawing window on it and asks the host's run loop for a timer; each tick
// drains the child's X events and runs one frame of the scene.
//
// The child window and the drawing window exist only between attached and
// removed: hosts destroy the parent right after removed, which takes the
// child with it. The drawing window is made once the child is viewable (at
// attached, or with a later tick when the host maps the parent after it),
// and every tick checks with a round trip that the child still exists.
// Requests that could fail because of what the host did (a parent id that
// names no window, a parent destroyed since the last tick) are made so that
// their errors come back as replies: Xlib's default error handler would end
// the host.
//
// [main] Every operation runs on the host's UI thread; none throws.
class LinuxX11TimerView final : public Steinberg::FObject,
                                public IVSTView,
                                public Steinberg::IPlugFrame,
                                public Steinberg::Linux::ITimerHandler,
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
    // The largest side of the drawing window, also where the GL context
    // could hold more; a smaller GL limit lowers it once the context exists.
    static constexpr int kMaxDrawingSide = 8192;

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

    // IPlugFrame: resizes the drawing window and the camera only; the stored
    // size and the child window stay.
    Steinberg::tresult resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // ITimerHandler: one tick, the X events then one frame.
    void onTimer() override;

    Steinberg::tresult queryInterface(const Steinberg::TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(FObject)
    VL_OBJ_METHODS(LinuxX11TimerView, FObject)

    bool isAttached() const noexcept { return attachedToParent; }
    bool isTimerRegistered() const noexcept { return timerRegistered; }
    unsigned long childWindow() const noexcept { return child; }
    Display* display() const noexcept { return connection; }
    // The drawing window while attached and made, else null.
    sf::RenderWindow* drawingWindow() const noexcept { return attachedToParent && drawing ? window.get() : nullptr; }
    // The largest side the drawing window takes: kMaxDrawingSide, or less
    // when the GL context's viewport or renderbuffer limits are smaller.
    int maxDrawingSide() const noexcept;
    SceneDriver& sceneDriver() noexcept { return driver; }
    // The drag out of the window, once the first one began; else null.
    const XdndDragSource* dragSource() const noexcept { return drag.get(); }

private:
    enum class Drawing { kMade, kNotYet, kFailed };

    bool createChild(unsigned long parent);
    // The connection every drawing window and GL context of the process shares.
    Display* drawingConnection();
    // Makes the drawing window if the child is viewable; kNotYet also marks
    // a child that X destroyed meanwhile as gone.
    Drawing makeDrawingWindow();
    bool createDrawingWindow(Display* sfml);
    // Runs `use` with the server held, if the drawing window is made and the
    // child still exists when the hold begins; else marks the child gone.
    // `use` may wait only on the drawing connection.
    bool whileChildHeld(const std::function<void()>& use);
    void destroyWindows();
    void stopHeldChord();
    void pumpX11Events();
    // Starts the drag the scene asked for, if it did.
    void startDrag();
    Steinberg::tresult hostKey(bool pressed, Steinberg::char16 key, Steinberg::int16 keyCode,
                               Steinberg::int16 modifiers) noexcept;
    void registerTimer();
    void unregisterTimer();
    bool windowLive() const noexcept;

    Steinberg::ViewRect size;
    RemovedCallback removedCallback;
    Steinberg::FUnknown* owner;
    IContext* context;
    SceneDriver driver;
    QueueEventQueue events;
    // Made on the first attached and kept to the end (or put aside for good
    // when X destroyed its window, and made again): while it exists SFML
    // keeps its own X connection open, which teardown needs to sync.
    std::unique_ptr<sf::RenderWindow> window;
    sf::ContextSettings contextSettings;
    Display* connection = nullptr;         // the view's own X connection
    std::unique_ptr<XdndDragSource> drag;  // on `connection`, from the first drag on
    Display* sfmlConnection = nullptr;     // the drawing windows' shared connection, once known
    unsigned long child = 0;
    bool childGone = false;  // X destroyed the child (with its parent)
    bool drawing = false;    // the drawing window is made on the current child
    int glMaxSide = 0;       // the GL context's side limit, once known
    bool attachedToParent = false;
    Steinberg::Linux::IRunLoop* runLoop = nullptr;  // one counted reference
    Steinberg::IPlugFrame* frame = nullptr;         // the host's frame, one counted reference
    float scale = 1.0f;
    bool timerRegistered = false;
    Steinberg::int32 framesPerSecond = kDefaultFramerate;
};

}  // namespace vl
