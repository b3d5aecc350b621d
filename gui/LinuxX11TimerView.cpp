#include "LinuxX11TimerView.h"

#include <SFML/Window/Context.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// X11 after SFML: X11's macros (None, Bool, ...) break SFML's headers.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "CheckedX11.h"
#include "HostKeyTranslation.h"
#include "LocalInputMethod.h"
#include "X11EventTranslation.h"
#include "XdndDragSource.h"

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

namespace vl {

using namespace Steinberg;

namespace {

constexpr long kInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                            LeaveWindowMask | PointerMotionMask | ButtonMotionMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask;
static_assert(kInputMask == 0x22A07F);

// A side from `low` to `high`, kept within 1..`maxSide` and computed without overflow.
int sideBetween(int32 low, int32 high, int maxSide) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{high} - low, 1, maxSide));
}

// The largest side the current GL context draws: its viewport and
// renderbuffer limits, or 0 when it reports none.
int glSideLimit() noexcept {
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    int limit = 0;
    for (const GLint value : {viewport[0], viewport[1], renderbuffer})
        if (value > 0) limit = limit == 0 ? value : std::min(limit, static_cast<int>(value));
    return limit;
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
        // Also when the host releases the view without removed.
        stopHeldChord();
        unregisterTimer();
        if (attachedToParent) destroyWindows();
        window.reset();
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
        // A parent the host has not mapped yet gets its drawing window with
        // the first tick that finds the child viewable.
        if (makeDrawingWindow() == Drawing::kFailed) {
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
    // Xlib's error handler. No event mask yet: the drawing window selects
    // input on the child through its own connection, and X lets only one
    // client select button presses on a window.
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

Display* LinuxX11TimerView::drawingConnection() {
    // A view attached again after its drawing window was put aside gets a new one.
    if (!window) window = std::make_unique<sf::RenderWindow>();
    if (sfmlConnection != nullptr) return sfmlConnection;
    // Every drawing window and GL context shares one connection, open while
    // any of them exists (the window object is one, also while closed).
    sf::Context probe;
    sfmlConnection = glXGetCurrentDisplay();
    return sfmlConnection;
}

// SFML's window creation asks X for the input focus, which X refuses for a
// window that is not viewable; and the host may destroy the parent at any
// moment. So the drawing window is made only on a viewable child, with the
// server held from the check to the end.
LinuxX11TimerView::Drawing LinuxX11TimerView::makeDrawingWindow() {
    Display* sfml = drawingConnection();
    if (sfml == nullptr) return Drawing::kFailed;
    std::optional<WindowState> state;
    bool made = false;
    {
        ServerHold hold(sfml);
        state = probeWindow(sfml, child);
        if (!state) {
            childGone = true;
            return Drawing::kNotYet;
        }
        if (!state->viewable) return Drawing::kNotYet;
        drawing = true;
        made = createDrawingWindow(sfml);
    }
    if (!made) return Drawing::kFailed;
    // The view's own requests, after the hold: a round trip on this
    // connection would wait for ever while SFML's holds the server.
    if (!selectWindowInput(connection, child, static_cast<std::uint32_t>(kInputMask))) {
        childGone = true;
        return Drawing::kNotYet;
    }
    focusWindow(connection, child);  // refused once the child is no longer viewable: nothing to do then
    return Drawing::kMade;
}

bool LinuxX11TimerView::createDrawingWindow(Display* sfml) {
    {
        // SFML opens an input method for the window here, under the hold.
        LocalInputMethod localInput;
        window->create(child, contextSettings);
    }
    if (!window->isOpen() || !window->setActive(true)) return false;
    glMaxSide = glSideLimit();
    driver.limitSize(maxDrawingSide());
    // Take back the selection the drawing window made; the view makes its
    // own after the hold. SFML is never asked for events.
    XSelectInput(sfml, child, NoEventMask);
    XSync(sfml, False);
    dropQueuedEvents(sfml, child);

    window->setVerticalSyncEnabled(false);
    window->setFramerateLimit(0);
    // A size stored before the GL context's limits were known.
    const int width = sideBetween(size.left, size.right, maxDrawingSide());
    const int height = sideBetween(size.top, size.bottom, maxDrawingSide());
    if (window->getSize() != sf::Vector2u(static_cast<unsigned>(width), static_cast<unsigned>(height)))
        window->setSize({static_cast<unsigned>(width), static_cast<unsigned>(height)});
    window->clear(sf::Color(0, 0, 0, 255));
    window->display();
    driver.setContentScale(scale);
    driver.createScene(*window);
    return true;
}

int LinuxX11TimerView::maxDrawingSide() const noexcept {
    return glMaxSide > 0 ? std::min(glMaxSide, kMaxDrawingSide) : kMaxDrawingSide;
}

bool LinuxX11TimerView::whileChildHeld(const std::function<void()>& use) {
    if (childGone || !drawing || sfmlConnection == nullptr) return false;
    ServerHold hold(sfmlConnection);
    if (!probeWindow(sfmlConnection, child)) {
        childGone = true;
        return false;
    }
    use();
    return true;
}

void LinuxX11TimerView::destroyWindows() {
    if (drag) drag->cancel();
    if (drawing && window) {
        driver.shutdown(*window);
        // Closing makes requests on the child: only while it exists, with
        // the server held so that it still does when they run.
        const bool closed = whileChildHeld([&] {
            if (window->isOpen()) window->close();
            XSync(sfmlConnection, False);
            dropQueuedEvents(sfmlConnection, child);
        });
        // X destroyed the child: the drawing window may not be touched again.
        if (!closed) park(std::move(window));
    }
    driver.clearHostKeys();
    if (connection != nullptr && child != 0 && !childGone) {
        destroyWindow(connection, child);  // refused when the child went meanwhile
        XSync(connection, True);
    }
    events.clear();
    child = 0;
    childGone = false;
    drawing = false;
    attachedToParent = false;
}

void LinuxX11TimerView::pumpX11Events() {
    if (connection == nullptr) return;
    while (XPending(connection) > 0) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        XNextEvent(connection, &event);
        if (drag && drag->handleEvent(event)) continue;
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

void LinuxX11TimerView::startDrag() {
    const std::string file = driver.takeDragFile();
    if (file.empty() || connection == nullptr || child == 0 || childGone) return;
    if (!drag) drag = std::make_unique<XdndDragSource>(connection);
    drag->begin(child, file);
}

bool LinuxX11TimerView::windowLive() const noexcept {
    return attachedToParent && !childGone && drawing && window && window->isOpen();
}

void LinuxX11TimerView::onTimer() {
    try {
        if (drag) {
            if (!attachedToParent || childGone)
                drag->cancel();
            else
                drag->tick();
        }
        if (!attachedToParent || childGone) return;
        if (!drawing) {
            const Drawing made = makeDrawingWindow();
            if (made == Drawing::kFailed) unregisterTimer();
            if (made != Drawing::kMade) {
                if (childGone) unregisterTimer();
                return;
            }
        }
        pumpX11Events();
        if (childGone || !windowLive()) {
            unregisterTimer();
            return;
        }
        // The events reach the scene without a request on the child; a tick
        // that changed nothing shown ends here, without a round trip.
        driver.takeEvents(*window, events);
        startDrag();
        if (!driver.frameWanted(*window)) return;
        // The host may have destroyed the parent without X having told this
        // connection yet: the frame runs only with the child held.
        if (!whileChildHeld([&] { driver.drawIfChanged(*window); })) unregisterTimer();
    } catch (...) {
    }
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
        if (attachedToParent) driver.queueHostKey(pressed, key, virtualKey, modifierBits);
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
            childGone = true;
        if (!whileChildHeld([&] { driver.resize(window.get(), width, height); })) driver.resize(nullptr, width, height);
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
        if (attachedToParent && !childGone) registerTimer();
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
        if (attachedToParent && !childGone) registerTimer();
    } catch (...) {
    }
}

tresult LinuxX11TimerView::resizeView(IPlugView* /*view*/, ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    try {
        const int width = sideBetween(newSize->left, newSize->right, maxDrawingSide());
        const int height = sideBetween(newSize->top, newSize->bottom, maxDrawingSide());
        if (!whileChildHeld([&] { driver.resize(window.get(), width, height); })) driver.resize(nullptr, width, height);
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
