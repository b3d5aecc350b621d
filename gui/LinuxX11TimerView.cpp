#include "LinuxX11TimerView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// X11 after SFML: X11's macros (None, Bool, ...) break SFML's headers.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "HostKeyTranslation.h"
#include "X11EventTranslation.h"

namespace vl {

using namespace Steinberg;

namespace {

constexpr long kInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ButtonMotionMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask;
static_assert(kInputMask == 0x22A07F);

// X carries window sides as 16-bit values: a side reaching X or the
// drawing window is kept within 1..32767, computed without overflow.
constexpr std::int64_t kMaxSide = 32767;
int sideBetween(int32 low, int32 high) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{high} - low, 1, kMaxSide));
}

// Drops what is queued on `display` for `window` without reading anything else.
void dropQueuedEvents(Display* display, unsigned long window) {
    XEvent event;
    auto forWindow = [](Display*, XEvent* e, XPointer arg) -> Bool {
        return e->xany.window == *reinterpret_cast<unsigned long*>(arg) ? True : False;
    };
    while (XCheckIfEvent(display, &event, forWindow, reinterpret_cast<XPointer>(&window))) {
    }
}

// Drawing windows whose X window vanished before they could be closed. SFML
// closes a window with requests on it, which X would answer with an error
// that ends the process, so they are kept, unused, until the process ends.
void park(std::unique_ptr<sf::RenderWindow> window) {
    static auto* const parked = [] {
        auto* list = new std::vector<std::unique_ptr<sf::RenderWindow>>;
#if defined(__SANITIZE_ADDRESS__)
        __lsan_ignore_object(list);  // kept on purpose, also after the module is unloaded
#endif
        return list;
    }();
    parked->push_back(std::move(window));
}

}  // namespace

LinuxX11TimerView::LinuxX11TimerView(IContext& context, const ViewRect& size, RemovedCallback removed, FUnknown* owner)
    : size(size),
      removedCallback(std::move(removed)),
      owner(owner),
      context(&context),
      driver(context),
      contextSettings(24, 0, 8, 4, 6) {
    if (owner != nullptr) owner->addRef();
    contextSettings.attributeFlags = sf::ContextSettings::Default;
    contextSettings.sRgbCapable = false;
}

LinuxX11TimerView::~LinuxX11TimerView() {
    try {
        unregisterTimer();
        if (attachedToParent) destroyWindows();
        window.reset();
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
        attachedToParent = true;
        if (!createWindows(reinterpret_cast<unsigned long>(parent))) {
            destroyWindows();
            return kResultFalse;
        }
        if (runLoop != nullptr && !timerRegistered) registerTimer();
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

bool LinuxX11TimerView::createWindows(unsigned long parent) {
    if (connection == nullptr) {
        connection = XOpenDisplay(nullptr);
        if (connection == nullptr) return false;
        // A held key gives one press and one release, not a stream of pairs.
        XkbSetDetectableAutoRepeat(connection, True, nullptr);
    }
    const auto width = static_cast<unsigned>(sideBetween(size.left, size.right));
    const auto height = static_cast<unsigned>(sideBetween(size.top, size.bottom));
    const int screen = DefaultScreen(connection);

    // No event mask yet: the drawing window selects input on the child
    // through its own connection, and X lets only one client select button
    // presses on a window.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(connection, screen);
    child = XCreateWindow(connection, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel, &attributes);
    childGone = false;
    if (child == 0) return false;

    // XEmbed info: protocol version 0, no flags.
    const Atom xembedInfo = XInternAtom(connection, "_XEMBED_INFO", False);
    const long info[2] = {0, 0};
    XChangeProperty(connection, child, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    XMoveResizeWindow(connection, child, 0, 0, width, height);
    XMapRaised(connection, child);
    XSync(connection, False);

    if (!window) window = std::make_unique<sf::RenderWindow>();
    window->create(child, contextSettings);
    // The drawing window's connection, known as early as possible: teardown
    // syncs it before the child goes, also after a failure below.
    sfmlConnection = glXGetCurrentDisplay();
    if (!window->isOpen() || !window->setActive(true)) return false;
    sfmlConnection = glXGetCurrentDisplay();
    if (sfmlConnection == nullptr) return false;
    // Take back the selection the drawing window made, and only then make
    // the view's own; SFML is never asked for events.
    XSelectInput(sfmlConnection, child, NoEventMask);
    XSync(sfmlConnection, False);
    dropQueuedEvents(sfmlConnection, child);
    XSelectInput(connection, child, kInputMask);
    XSync(connection, False);

    window->setVerticalSyncEnabled(false);
    window->setFramerateLimit(0);
    focusIfViewable();
    window->clear(sf::Color(0, 0, 0, 255));
    window->display();
    driver.setContentScale(scale);
    driver.createScene(*window);
    return true;
}

void LinuxX11TimerView::focusIfViewable() {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, child, &attributes) == 0) return;
    if (attributes.map_state != IsViewable) return;
    XSetInputFocus(connection, child, RevertToParent, CurrentTime);
    XFlush(connection);
}

bool LinuxX11TimerView::childDestroyed() {
    if (childGone) return true;
    if (connection == nullptr || child == 0) return false;
    // A destruction that X has done but the pump has not read yet.
    XSync(connection, False);
    XEvent event;
    if (XCheckTypedWindowEvent(connection, child, DestroyNotify, &event)) childGone = true;
    return childGone;
}

void LinuxX11TimerView::destroyWindows() {
    // Decided before anything is sent on the windows: a child that went with
    // its parent since the last tick must not be touched.
    childDestroyed();
    if (window) driver.shutdown(*window);
    if (childGone) {
        // X destroyed the child: neither window may be touched again.
        if (window) park(std::move(window));
    } else {
        if (window && window->isOpen()) window->close();
        // Closing leaves requests on the drawing window's connection; they
        // must reach X while the child still exists.
        if (sfmlConnection != nullptr) {
            XSync(sfmlConnection, False);
            if (child != 0) dropQueuedEvents(sfmlConnection, child);
        }
        if (connection != nullptr && child != 0) {
            if (!childDestroyed()) XDestroyWindow(connection, child);
            XSync(connection, True);
        }
    }
    events.clear();
    sfmlConnection = nullptr;
    child = 0;
    childGone = false;
    attachedToParent = false;
}

void LinuxX11TimerView::pumpX11Events() {
    if (connection == nullptr) return;
    while (XPending(connection) > 0) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        XNextEvent(connection, &event);
        // The window lost (part of) its picture: the next tick draws it again.
        if ((event.type == Expose || event.type == MapNotify) && event.xany.window == child) driver.invalidate();
        const std::optional<sf::Event> translated = translateX11Event(event, child);
        if (!translated) continue;
        if (translated->type == sf::Event::Closed) {
            // The child went with its parent; frames stop here.
            childGone = true;
            continue;
        }
        events.push(*translated);
    }
}

bool LinuxX11TimerView::windowLive() const noexcept {
    return attachedToParent && !childGone && window && window->isOpen();
}

void LinuxX11TimerView::onTimer() {
    try {
        if (!windowLive()) return;
        pumpX11Events();
        if (childGone) {
            unregisterTimer();
            return;
        }
        driver.runFrame(*window, events);
    } catch (...) {
    }
}

tresult LinuxX11TimerView::removed() {
    try {
        // A chord held while the editor closes would sound on without its release.
        if (IMidiMessenger* messenger = context->getMidiMessenger(); messenger != nullptr && messenger->isPlaying())
            messenger->stopNotes();
        unregisterTimer();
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
        driver.queueHostKey(pressed, key, virtualKey, modifierBits);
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
        const int width = sideBetween(size.left, size.right);
        const int height = sideBetween(size.top, size.bottom);
        if (connection != nullptr && child != 0 && !childDestroyed()) {
            XResizeWindow(connection, child, static_cast<unsigned>(width), static_cast<unsigned>(height));
            XFlush(connection);
        }
        driver.resize(windowLive() ? window.get() : nullptr, width, height);
    } catch (...) {
    }
    return kResultOk;
}

tresult LinuxX11TimerView::onFocus(TBool /*state*/) { return kResultOk; }

tresult LinuxX11TimerView::setFrame(IPlugFrame* newFrame) {
    try {
        if (runLoop != nullptr) {
            unregisterTimer();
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
        if (windowLive()) registerTimer();
        return kResultOk;
    } catch (...) {
        return kResultFalse;
    }
}

tresult LinuxX11TimerView::canResize() { return kResultTrue; }

tresult LinuxX11TimerView::checkSizeConstraint(ViewRect* rect) {
    if (rect == nullptr) return kInvalidArgument;
    auto side = [this](int32 low, int32 high, int32 smallest) {
        const std::int64_t least = std::min<std::int64_t>(kMaxSide, std::lround(static_cast<float>(smallest) * scale));
        const std::int64_t wanted = std::int64_t{high} - low;
        return static_cast<int32>(std::clamp<std::int64_t>(wanted, least, kMaxSide));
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
        unregisterTimer();
        if (windowLive()) registerTimer();
    } catch (...) {
    }
}

tresult LinuxX11TimerView::resizeView(IPlugView* /*view*/, ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    try {
        driver.resize(windowLive() && !childDestroyed() ? window.get() : nullptr,
                      sideBetween(newSize->left, newSize->right), sideBetween(newSize->top, newSize->bottom));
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
    if (runLoop == nullptr || !timerRegistered) return;
    timerRegistered = false;
    runLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
}

}  // namespace vl
