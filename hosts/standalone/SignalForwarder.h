// Turns the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP
// from a closed terminal, SIGQUIT) into a quit code on a wake pipe, so that
// the host ends from its main loop, with its note-offs, and not inside a
// signal handler. SIGPIPE is ignored: a closed standard output must not
// kill the host.
#pragma once

#include <signal.h>

#include <array>

#include "WakePipe.h"

namespace vl::host {

class SignalForwarder {
public:
    static constexpr std::array<int, 4> kQuitSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // [main] Installs the handlers; one forwarder at a time.
    explicit SignalForwarder(const WakePipe& pipe);
    // [main] Restores the previous handlers.
    ~SignalForwarder();
    SignalForwarder(const SignalForwarder&) = delete;
    SignalForwarder& operator=(const SignalForwarder&) = delete;

private:
    static void onSignal(int) noexcept;

    std::array<struct sigaction, kQuitSignals.size()> previousQuit{};
    struct sigaction previousPipe {};
};

}  // namespace vl::host
