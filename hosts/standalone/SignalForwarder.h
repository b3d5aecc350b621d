// Turns SIGINT and SIGTERM into a quit code on a wake pipe, so that the
// host ends from its main loop and not inside a signal handler. SIGPIPE is
// ignored: a closed standard output must not kill the host.
#pragma once

#include <signal.h>

#include "WakePipe.h"

namespace vl::host {

class SignalForwarder {
public:
    // [main] Installs the handlers; one forwarder at a time.
    explicit SignalForwarder(const WakePipe& pipe);
    // [main] Restores the previous handlers.
    ~SignalForwarder();
    SignalForwarder(const SignalForwarder&) = delete;
    SignalForwarder& operator=(const SignalForwarder&) = delete;

private:
    static void onSignal(int) noexcept;

    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    struct sigaction previousPipe {};
};

}  // namespace vl::host
