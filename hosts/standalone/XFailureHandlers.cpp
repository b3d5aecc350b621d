#include "XFailureHandlers.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vl::host {

namespace {

std::atomic<XFailureHandlers*> installed{nullptr};
XErrorHandler previousError = nullptr;
XIOErrorHandler previousIoError = nullptr;

// Runs inside Xlib: no request on any display from here.
int onError(Display*, XErrorEvent* event) {
    if (XFailureHandlers* handlers = installed.load(std::memory_order_acquire); handlers != nullptr && event != nullptr)
        handlers->keep({event->error_code, event->request_code, event->minor_code, event->resourceid});
    return 0;
}

int onIoError(Display* display) {
    if (XFailureHandlers* handlers = installed.load(std::memory_order_acquire); handlers != nullptr) {
        const char* name = display != nullptr ? DisplayString(display) : nullptr;
        handlers->connectionLost(name != nullptr ? name : "");
    }
    std::_Exit(1);
}

}  // namespace

XFailureHandlers::XFailureHandlers(const WakePipe& w, std::function<void(const std::string&)> words)
    : wake(w), lastWords(std::move(words)) {
    installed.store(this, std::memory_order_release);
    previousError = XSetErrorHandler(&onError);
    previousIoError = XSetIOErrorHandler(&onIoError);
}

XFailureHandlers::~XFailureHandlers() {
    XSetErrorHandler(previousError);
    XSetIOErrorHandler(previousIoError);
    installed.store(nullptr, std::memory_order_release);
}

void XFailureHandlers::keep(const XFailure& failure) {
    {
        std::lock_guard lock(mutex);
        if (failures.size() < kKeptFailures)
            failures.push_back(failure);
        else
            ++dropped;
    }
    wake.post(WakePipe::kXFailure);
}

void XFailureHandlers::connectionLost(const std::string& display) {
    // A second thread that finds a lost connection waits for the first to end the process.
    // _Exit, not exit: exit would run the static destructors of the
    // libraries that still hold the lost connection, and they would call
    // Xlib on it again.
    static std::atomic<bool> once{false};
    if (!once.exchange(true)) {
        if (lastWords) lastWords(display);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    for (;;) pause();
}

std::vector<XFailure> XFailureHandlers::take(std::size_t& notKept) {
    std::lock_guard lock(mutex);
    std::vector<XFailure> taken;
    taken.swap(failures);
    notKept = dropped;
    dropped = 0;
    return taken;
}

std::string XFailureHandlers::describe(Display* display, const XFailure& f) {
    char text[256] = "";
    if (display != nullptr) XGetErrorText(display, f.errorCode, text, sizeof text);
    char line[512];
    std::snprintf(line, sizeof line, "X error %d (%s) in request %d.%d on resource 0x%lx", f.errorCode,
                  text[0] != '\0' ? text : "unknown", f.requestCode, f.minorCode, f.resource);
    return line;
}

}  // namespace vl::host
