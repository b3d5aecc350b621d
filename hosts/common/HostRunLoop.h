// The host's run loop on Linux: real timers and file-descriptor handlers,
// run on the calling thread by a poll(2) loop, as a DAW's UI thread does.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <poll.h>

#include "HostObject.h"
#include "vst3/gui/IRunLoop.h"

namespace vl::host {

// [main] Every operation runs on the thread that drives the loop. A handler
// may register or unregister handlers (itself included) from its callback;
// the loop holds a counted reference to every registered handler.
class HostRunLoop final : public HostObject<Steinberg::Linux::IRunLoop> {
public:
    using Clock = std::chrono::steady_clock;

    HostRunLoop() = default;
    ~HostRunLoop() override = default;
    HostRunLoop(const HostRunLoop&) = delete;
    HostRunLoop& operator=(const HostRunLoop&) = delete;

    // IRunLoop. A null handler or a zero interval is kInvalidArgument; an
    // unknown handler on unregister is kResultFalse.
    Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                            Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                     Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Waits at most `maxWaitMs` (0: not at all) for a descriptor to become
    // readable or a timer to fall due, then runs what is ready: descriptor
    // handlers first, then the timers that are due, each at most once.
    void runOnce(int maxWaitMs);
    // Runs the loop for the given wall time.
    void runFor(std::chrono::milliseconds duration);
    // Runs the loop until `done` answers true (checked between steps) or the
    // limit passes; answers the last value of `done`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    std::size_t timerCount() const noexcept { return timers.size(); }
    std::size_t handlerCount() const noexcept { return handlers.size(); }
    // The interval `handler` is registered with, or 0 when it is not.
    Steinberg::Linux::TimerInterval timerInterval(const Steinberg::Linux::ITimerHandler* handler) const noexcept;
    // How many timer callbacks have run so far.
    std::uint64_t timerCallbacks() const noexcept { return timerCallbackCount; }

private:
    struct Timer {
        std::uint64_t id;
        Ref<Steinberg::Linux::ITimerHandler> handler;
        Steinberg::Linux::TimerInterval interval;
        Clock::time_point due;
    };
    struct Handler {
        std::uint64_t id;
        Ref<Steinberg::Linux::IEventHandler> handler;
        Steinberg::Linux::FileDescriptor fd;
    };

    bool handlerRegistered(std::uint64_t id) const noexcept;

    std::vector<Timer> timers;
    std::vector<Handler> handlers;
    std::vector<pollfd> scratchFds;
    std::vector<Handler> scratchHandlers;
    std::vector<Timer> scratchTimers;
    std::uint64_t nextId = 1;
    std::uint64_t timerCallbackCount = 0;
};

}  // namespace vl::host
