/*
 * Routes the quit signals to a wake pipe through one static handler, which has no object to work
 * on and so finds the pipe in a file-wide atomic pointer. The pointer is set before the handlers
 * go in and cleared after the old ones are back. The pipe must outlive the forwarder.
 */
#include "SignalForwarder.h"

#include <atomic>

namespace vl::host {
namespace {

std::atomic<const WakePipe*> target{nullptr};
// A signal handler may only touch an atomic that takes no lock.
static_assert(std::atomic<const WakePipe*>::is_always_lock_free);

}  // namespace

void SignalForwarder::onSignal(int) noexcept {
    if (const WakePipe* pipe = target.load(std::memory_order_acquire); pipe != nullptr) pipe->post(WakePipe::kQuit);
}

SignalForwarder::SignalForwarder(const WakePipe& pipe) {
    target.store(&pipe, std::memory_order_release);
    struct sigaction action {};
    action.sa_handler = &SignalForwarder::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) sigaction(kQuitSignals[i], &action, &previousQuit[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

SignalForwarder::~SignalForwarder() {
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) sigaction(kQuitSignals[i], &previousQuit[i], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    target.store(nullptr, std::memory_order_release);
}

}  // namespace vl::host
