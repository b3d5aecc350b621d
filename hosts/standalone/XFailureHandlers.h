// The host's own answers to X failures, in place of Xlib's default ones,
// which end the process on the spot and leave notes sounding. The handlers
// are process-wide, so they see the editor's connections too:
//   * a failed request (a window destroyed under the editor by another
//     client, say) is kept for the main loop, which is woken through the
//     wake pipe, and the process carries on;
//   * a lost connection (the server gone, the client killed) runs the
//     host's last-words callback, which must not return: Xlib ends the
//     process when an I/O error handler returns.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "WakePipe.h"

typedef struct _XDisplay Display;

namespace vl::host {

struct XFailure {
    int errorCode = 0;
    int requestCode = 0;
    int minorCode = 0;
    unsigned long resource = 0;
};

class XFailureHandlers {
public:
    static constexpr std::size_t kKeptFailures = 16;  // further ones are counted only

    // [main] Installs both handlers; one instance at a time. `lastWords`
    // runs on the thread whose X call found the connection lost, with the
    // display's name, and ends the process.
    XFailureHandlers(const WakePipe& wake, std::function<void(const std::string& display)> lastWords);
    // [main] Puts the previous handlers back.
    ~XFailureHandlers();
    XFailureHandlers(const XFailureHandlers&) = delete;
    XFailureHandlers& operator=(const XFailureHandlers&) = delete;

    // [main] The failed requests since the last call, and how many more
    // there were than were kept.
    std::vector<XFailure> take(std::size_t& notKept);
    // [main] One line for a failure, with the names Xlib knows for it.
    static std::string describe(Display* display, const XFailure& failure);

    // Called by the handlers.
    void keep(const XFailure& failure);
    [[noreturn]] void connectionLost(const std::string& display);

private:
    const WakePipe& wake;
    std::function<void(const std::string&)> lastWords;
    std::mutex mutex;  // the handler may run on any thread that uses Xlib
    std::vector<XFailure> failures;
    std::size_t dropped = 0;
};

}  // namespace vl::host
