#include "LinuxX11TimerView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

// X11 after SFML: X11's macros (None, Bool, ...) break SFML's headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "CheckedX11.h"
#include "HostKeyTranslation.h"
#include "QuietGraphicsLog.h"
#include "X11EventTranslation.h"
#include "XdndDragSource.h"

namespace vl {

using namespace Steinberg;

namespace {

constexpr long kInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ButtonMotionMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask;
static_assert(kInputMask == 0x22A07F);

// How long a view with nothing to do keeps ticking before it sleeps: the
// next move of a drag or a hover usually comes well within it.
constexpr int kAwakeMilliseconds = 250;

// A side from `low` to `high`, kept within 1..`maxSide` and computed without overflow.
int sideBetween(int32 low, int32 high, int maxSide) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{high} - low, 1, maxSide));
}

}  // namespace

LinuxX11TimerView::LinuxX11TimerView(IContext& context, const ViewRect& size, RemovedCallback removed, FUnknown* owner)
    : size(size),
      removedCallback(std::move(removed)),
      owner(owner),
      context(&context),
      driver(context),
      // No multisampling: the frames are drawn into a texture of their own.
      contextSettings(24, 0, 0, 4, 6) {
    if (owner != nullptr) owner->addRef();
    contextSettings.attributeFlags = sf::ContextSettings::Default;
    contextSettings.sRgbCapable = false;
    driver.setWake([this] { wake(); });
}

LinuxX11TimerView::~LinuxX11TimerView() {
    try {
        // Also when the host releases the view without removed.
        stopHeldChord();
        unregisterTimer();
        unwatchConnection();
        if (attachedToParent) destroyWindows();
        presenter.close();
        canvas.close();
        drag.reset();
        if (connection != nullptr) XCloseDisplay(connection);
        connection = nullptr;
        if (runLoop != nullptr) runLoop->release();
        runLoop = nullptr;
        if (frame != nullptr) frame->release();
        frame = nullptr;
        if (removedCallback) removedCallback(this);
    } catch (...) {
    }
    // Last: the owner may go with this reference, and its context with it.
    if (owner != nullptr) owner->release();
}

tresult LinuxX11TimerView::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    VL_QUERY_INTERFACE(queryIid, obj, IPlugView)
    VL_QUERY_INTERFACE(queryIid, obj, IPlugFrame)
    VL_QUERY_INTERFACE(queryIid, obj, Linux::ITimerHandler)
    VL_QUERY_INTERFACE(queryIid, obj, Linux::IEventHandler)
    VL_QUERY_INTERFACE(queryIid, obj, IPlugViewContentScaleSupport)
    return FObject::queryInterface(queryIid, obj);
}

tresult LinuxX11TimerView::isPlatformTypeSupported(FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult LinuxX11TimerView::attached(void* parent, FIDString type) {
    try {
        if (isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
        if (attachedToParent || parent == nullptr) return kResultFalse;
        if (!createChild(reinterpret_cast<unsigned long>(parent))) return kResultFalse;
        attachedToParent = true;
        if (!openDrawing()) {
            destroyWindows();
            return kResultFalse;
        }
        if (runLoop != nullptr && !childGone) {
            watchConnection();
            registerTimer();
        }
        return kResultOk;
    } catch (...) {
        // Nothing half made stays behind: a later attached may try again.
        try {
            if (attachedToParent) destroyWindows();
        } catch (...) {
        }
        return kResultFalse;
    }
}

bool LinuxX11TimerView::createChild(unsigned long parent) {
    if (connection == nullptr) {
        connection = XOpenDisplay(nullptr);
        if (connection == nullptr) return false;
        // A held key gives one press and one release, not a stream of pairs.
        XkbSetDetectableAutoRepeat(connection, True, nullptr);
    }
    const auto width = static_cast<unsigned>(sideBetween(size.left, size.right, maxDrawingSide()));
    const auto height = static_cast<unsigned>(sideBetween(size.top, size.bottom, maxDrawingSide()));
    // Checked: a parent id that names no window is refused here, not by
    // Xlib's error handler.
    child = createChildWindow(connection, parent, width, height);
    childGone = false;
    if (child == 0) return false;

    // XEmbed info: protocol version 0, no flags. Checked too: another
    // client (the process that owns the parent, say) may have destroyed the
    // parent, and the child with it, since the child was made.
    const Atom xembedInfo = XInternAtom(connection, "_XEMBED_INFO", False);
    const long info[2] = {0, 0};
    if (!setPropertyAndMap(connection, child, xembedInfo, info, 2)) {
        destroyWindow(connection, child);  // refused when it went with its parent
        XSync(connection, True);
        child = 0;
        return false;
    }
    XSync(connection, False);
    return true;
}

bool LinuxX11TimerView::openDrawing() {
    const int width = sideBetween(size.left, size.right, maxDrawingSide());
    const int height = sideBetween(size.top, size.bottom, maxDrawingSide());
    if (!canvas.isOpen()) {
        // The driver's remarks on the context it gave stay out of the host's log.
        QuietGraphicsLog quiet;
        if (!canvas.create(width, height, contextSettings)) return false;
        driver.limitSize(maxDrawingSide());
    }
    // A size stored before the GL context's limits were known.
    if (!canvas.resize(sideBetween(size.left, size.right, maxDrawingSide()),
                       sideBetween(size.top, size.bottom, maxDrawingSide())))
        return false;
    switch (presenter.open(connection, child)) {
        case FramePresenter::Opened::kReady:
            break;
        case FramePresenter::Opened::kUnsupported:
            return false;
        case FramePresenter::Opened::kWindowGone:
            childGone = true;
            return true;
    }
    const std::optional<WindowState> state = probeWindow(connection, child);
    if (!state || !selectWindowInput(connection, child, static_cast<std::uint32_t>(kInputMask))) {
        childGone = true;
        return true;
    }
    viewable = state->viewable;
    focusPending = true;
    // Refused once the child is no longer viewable: nothing to do then.
    if (viewable) focusPending = !focusWindow(connection, child);
    drawing = true;
    driver.setContentScale(scale);
    driver.createScene(canvas.target());
    return true;
}

void LinuxX11TimerView::destroyWindows() {
    if (drag) drag->cancel();
    if (drawing) driver.shutdown(canvas);
    presenter.close();
    driver.clearHostKeys();
    if (connection != nullptr && child != 0 && !childGone) {
        destroyWindow(connection, child);  // refused when the child went meanwhile
        XSync(connection, True);
    }
    events.clear();
    child = 0;
    childGone = false;
    drawing = false;
    viewable = false;
    focusPending = false;
    attachedToParent = false;
}

bool LinuxX11TimerView::pumpX11Events() {
    if (connection == nullptr) return false;
    bool any = false;
    while (XPending(connection) > 0) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        XNextEvent(connection, &event);
        any = true;
        if (drag && drag->handleEvent(event)) continue;
        // The window lost (part of) its picture, or shows for the first time:
        // the next tick draws it again.
        if ((event.type == Expose || event.type == MapNotify) && event.xany.window == child) {
            viewable = true;
            driver.invalidate();
        }
        const std::optional<sf::Event> translated = translateX11Event(event, child);
        if (!translated) continue;
        if (translated->type == sf::Event::Closed) {
            // The child went with its parent; frames stop here.
            childGone = true;
            continue;
        }
        events.push(*translated);
    }
    return any;
}

void LinuxX11TimerView::startDrag() {
    const std::string file = driver.takeDragFile();
    if (file.empty() || connection == nullptr || child == 0 || childGone) return;
    if (!drag) drag = std::make_unique<XdndDragSource>(connection);
    drag->begin(child, file);
}

bool LinuxX11TimerView::windowLive() const noexcept {
    return attachedToParent && !childGone && drawing && canvas.isOpen();
}

void LinuxX11TimerView::childGoneNow() {
    childGone = true;
    if (drag) drag->cancel();
    unregisterTimer();
}

bool LinuxX11TimerView::drawFrame() {
    if (!viewable || !driver.frameWanted(canvas)) return false;
    if (focusPending && !childGone) focusPending = !focusWindow(connection, child);
    if (!driver.drawIfChanged(canvas)) return false;
    presentFrame();
    return true;
}

bool LinuxX11TimerView::presentFrame() {
    if (!windowLive()) return false;
    const sf::Vector2u shown = canvas.getSize();
    // A refusal of the last frame comes back here: the child is gone.
    std::uint8_t* pixels = presenter.frame(static_cast<int>(shown.x), static_cast<int>(shown.y));
    if (pixels != nullptr && canvas.read(pixels, presenter.stride(), presenter.pixelsRedFirst()) && presenter.present())
        return true;
    childGoneNow();
    return false;
}

bool LinuxX11TimerView::tick() {
    if (!attachedToParent || childGone || !drawing) return false;
    inTick = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inTick};
    const bool pumped = pumpX11Events();
    if (childGone || !windowLive()) {
        childGoneNow();
        return false;
    }
    // The events reach the scene without a request on the child; a tick
    // that changed nothing shown ends here, without a request at all.
    const bool took = driver.takeEvents(canvas, events);
    startDrag();
    const bool drew = drawFrame();
    return pumped || took || drew;
}

void LinuxX11TimerView::onTimer() {
    try {
        if (drag) {
            if (!attachedToParent || childGone)
                drag->cancel();
            else
                drag->tick();
        }
        const bool busy = tick();
        if (!windowLive()) {
            unregisterTimer();
            return;
        }
        // Events read while the frame went out wait in the queue, where the
        // run loop cannot see them; a drag and a frame due later need ticks.
        if (busy || (drag && drag->active()) || driver.frameScheduled() ||
            XEventsQueued(connection, QueuedAfterReading) > 0) {
            idleTicks = 0;
            return;
        }
        const int awakeTicks = std::max(1, kAwakeMilliseconds * framesPerSecond / 1000);
        if (connectionWatched && ++idleTicks >= awakeTicks) unregisterTimer();
    } catch (...) {
    }
}

void LinuxX11TimerView::onFDIsSet(Linux::FileDescriptor /*fd*/) {
    try {
        if (!windowLive()) {
            // Read what came, so that the run loop does not call again for it.
            if (connection != nullptr && XPending(connection) > 0) pumpX11Events();
            events.clear();
            return;
        }
        const bool any = pumpX11Events();
        if (childGone) {
            childGoneNow();
            return;
        }
        if (!any || timerRegistered) return;
        // The first event after a sleep is answered at once; the timer
        // paces what follows.
        wake();
        if (!inTick) tick();
    } catch (...) {
    }
}

void LinuxX11TimerView::wake() {
    idleTicks = 0;
    if (!windowLive() || timerRegistered) return;
    registerTimer();
}

// A chord held while the editor closes would sound on without its release.
void LinuxX11TimerView::stopHeldChord() {
    if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr && messenger->isPlaying())
        messenger->stopNotes();
}

tresult LinuxX11TimerView::removed() {
    try {
        stopHeldChord();
        unregisterTimer();
        unwatchConnection();
        if (attachedToParent) destroyWindows();
        if (removedCallback) removedCallback(this);
    } catch (...) {
    }
    return kResultOk;
}

tresult LinuxX11TimerView::onWheel(float /*distance*/) { return kResultOk; }

tresult LinuxX11TimerView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    return hostKey(true, key, keyCode, modifiers);
}

tresult LinuxX11TimerView::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    return hostKey(false, key, keyCode, modifiers);
}

// The key goes to the next frame either way; the host hears whether the
// editor acts on it, so that it keeps its own shortcuts for the rest.
tresult LinuxX11TimerView::hostKey(bool pressed, char16 key, int16 keyCode, int16 modifiers) noexcept {
    try {
        const auto virtualKey = static_cast<std::uint8_t>(keyCode & 0xFF);
        const auto modifierBits = static_cast<std::uint8_t>(modifiers & 0xFF);
        // Queued only while frames can follow: a removed view keeps no keys
        // for the next editor's first frame.
        if (attachedToParent) {
            driver.queueHostKey(pressed, key, virtualKey, modifierBits);
            wake();
        }
        return editorActsOnKey(hostKeyToKey(key, virtualKey, modifierBits)) ? kResultTrue : kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
}

tresult LinuxX11TimerView::getSize(ViewRect* out) {
    if (out == nullptr) return kInvalidArgument;
    *out = size;
    return kResultOk;
}

tresult LinuxX11TimerView::onSize(ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    try {
        size = *newSize;
        const int width = sideBetween(size.left, size.right, maxDrawingSide());
        const int height = sideBetween(size.top, size.bottom, maxDrawingSide());
        if (connection != nullptr && child != 0 && !childGone &&
            !resizeWindow(connection, child, static_cast<unsigned>(width), static_cast<unsigned>(height)))
            childGoneNow();
        driver.resize(windowLive() ? &canvas : nullptr, width, height);
        wake();
    } catch (...) {
    }
    return kResultOk;
}

tresult LinuxX11TimerView::onFocus(TBool /*state*/) { return kResultOk; }

tresult LinuxX11TimerView::setFrame(IPlugFrame* newFrame) {
    try {
        if (runLoop != nullptr) {
            unregisterTimer();
            unwatchConnection();
            runLoop->release();
            runLoop = nullptr;
        }
        if (newFrame != nullptr) newFrame->addRef();
        if (frame != nullptr) frame->release();
        frame = newFrame;
        if (frame == nullptr) return kResultFalse;
        runLoop = queryInterfaceOf<Linux::IRunLoop>(frame);
        if (runLoop == nullptr) return kResultFalse;
        // A host may hand the frame over after attached.
        if (windowLive()) {
            watchConnection();
            registerTimer();
        }
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult LinuxX11TimerView::canResize() { return kResultTrue; }

tresult LinuxX11TimerView::checkSizeConstraint(ViewRect* rect) {
    if (rect == nullptr) return kInvalidArgument;
    const int largest = maxDrawingSide();
    auto side = [this, largest](int32 low, int32 high, int32 smallest) {
        const std::int64_t least = std::min<std::int64_t>(largest, std::lround(static_cast<float>(smallest) * scale));
        const std::int64_t wanted = std::int64_t{high} - low;
        return static_cast<int32>(std::clamp<std::int64_t>(wanted, least, largest));
    };
    const int32 width = side(rect->left, rect->right, kMinWidth);
    const int32 height = side(rect->top, rect->bottom, kMinHeight);
    // The far edges move; a left or top so large that they would overflow moves back.
    rect->left = static_cast<int32>(std::min<std::int64_t>(rect->left, INT32_MAX - width));
    rect->top = static_cast<int32>(std::min<std::int64_t>(rect->top, INT32_MAX - height));
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return kResultTrue;
}

tresult LinuxX11TimerView::setContentScaleFactor(ScaleFactor factor) {
    if (!(factor >= kMinContentScale && factor <= kMaxContentScale)) return kInvalidArgument;
    try {
        const auto sized = [](float s) {
            return ViewRect{0, 0, static_cast<int32>(std::lround(kDefaultWidth * s)),
                            static_cast<int32>(std::lround(kDefaultHeight * s))};
        };
        const ViewRect before = sized(scale);
        const bool atDefault = size.getWidth() == before.getWidth() && size.getHeight() == before.getHeight();
        scale = factor;
        driver.setContentScale(scale);
        wake();
        if (!atDefault) return kResultTrue;
        ViewRect wanted = sized(scale);
        wanted.left = size.left;
        wanted.top = size.top;
        wanted.right += size.left;
        wanted.bottom += size.top;
        // Before attached the view takes the size itself; after, the host decides.
        if (!attachedToParent)
            size = wanted;
        else if (frame != nullptr)
            frame->resizeView(static_cast<IPlugView*>(static_cast<IVSTView*>(this)), &wanted);
        return kResultTrue;
    } catch (...) {
        return kResultFalse;
    }
}

void LinuxX11TimerView::onHostMessage(Vst::IMessage* message) { driver.onHostMessage(message); }

void LinuxX11TimerView::setFramerate(int32 fps) {
    try {
        framesPerSecond = std::clamp<int32>(fps, 1, kMaxFramerate);
        // A sleeping view takes the new rate when it wakes.
        if (!timerRegistered) return;
        unregisterTimer();
        registerTimer();
    } catch (...) {
    }
}

tresult LinuxX11TimerView::resizeView(IPlugView* /*view*/, ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    try {
        const int width = sideBetween(newSize->left, newSize->right, maxDrawingSide());
        const int height = sideBetween(newSize->top, newSize->bottom, maxDrawingSide());
        driver.resize(windowLive() ? &canvas : nullptr, width, height);
        wake();
    } catch (...) {
    }
    return kResultOk;
}

void LinuxX11TimerView::registerTimer() {
    if (runLoop == nullptr || timerRegistered) return;
    const auto interval = static_cast<Linux::TimerInterval>(std::max<int32>(1, 1000 / framesPerSecond));
    timerRegistered = runLoop->registerTimer(static_cast<Linux::ITimerHandler*>(this), interval) == kResultOk;
}

void LinuxX11TimerView::unregisterTimer() {
    idleTicks = 0;
    if (runLoop == nullptr || !timerRegistered) return;
    timerRegistered = false;
    runLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
}

void LinuxX11TimerView::watchConnection() {
    if (runLoop == nullptr || connection == nullptr || connectionWatched) return;
    connectionWatched = runLoop->registerEventHandler(static_cast<Linux::IEventHandler*>(this),
                                                      ConnectionNumber(connection)) == kResultOk;
}

void LinuxX11TimerView::unwatchConnection() {
    if (runLoop == nullptr || !connectionWatched) return;
    connectionWatched = false;
    runLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
}

}  // namespace vl
