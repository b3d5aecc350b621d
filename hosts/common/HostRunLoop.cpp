/*
 * Drives file descriptor handlers and timers with poll. One step, runOnce, waits until a
 * descriptor is ready, the nearest timer is due or the given time is over, then calls the ready
 * handlers and after them the due timers. runFor and runUntil repeat that step up to a deadline or
 * until a condition holds. A registration holds a counted reference to its handler and carries an
 * id from one shared counter, by which a step recognises entries removed by a callback.
 */
#include "HostRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Linux;

tresult HostRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    handler->addRef();
    handlers.push_back({nextId++, Ref<IEventHandler>::adopt(handler), fd});
    return kResultOk;
}

tresult HostRunLoop::unregisterEventHandler(IEventHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    // All registrations of this handler go at once, whatever their descriptors.
    const auto end = std::remove_if(handlers.begin(), handlers.end(),
                                    [handler](const Handler& h) { return h.handler.get() == handler; });
    if (end == handlers.end()) return kResultFalse;
    // The references are released only after the vector is consistent, so a
    // handler's destructor may call back into the loop.
    std::vector<Handler> gone(std::make_move_iterator(end), std::make_move_iterator(handlers.end()));
    handlers.erase(end, handlers.end());
    return kResultOk;
}

tresult HostRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
    handler->addRef();
    // The first tick comes a full interval from now, not in the next step.
    timers.push_back({nextId++, Ref<ITimerHandler>::adopt(handler), milliseconds,
                      Clock::now() + std::chrono::milliseconds(milliseconds)});
    return kResultOk;
}

tresult HostRunLoop::unregisterTimer(ITimerHandler* handler) {
    if (handler == nullptr) return kInvalidArgument;
    const auto end =
        std::remove_if(timers.begin(), timers.end(), [handler](const Timer& t) { return t.handler.get() == handler; });
    if (end == timers.end()) return kResultFalse;
    std::vector<Timer> gone(std::make_move_iterator(end), std::make_move_iterator(timers.end()));
    timers.erase(end, timers.end());
    return kResultOk;
}

TimerInterval HostRunLoop::timerInterval(const ITimerHandler* handler) const noexcept {
    for (const Timer& t : timers)
        if (t.handler.get() == handler) return t.interval;
    // 0 cannot be mistaken for a real interval, because registerTimer refuses it.
    return 0;
}

// Ids are compared rather than pointers, so a handler removed and added again within a step counts
// as new and waits for the next step.
bool HostRunLoop::handlerRegistered(std::uint64_t id) const noexcept {
    return std::any_of(handlers.begin(), handlers.end(), [id](const Handler& h) { return h.id == id; });
}

void HostRunLoop::runOnce(int maxWaitMs) {
    auto now = Clock::now();
    int waitMs = std::max(0, maxWaitMs);
    for (const Timer& t : timers) {
        // Rounding up keeps poll from waking too early: 0.4 ms left becomes 1 ms, where rounding
        // down would give 0 and make the loop spin until the timer is due.
        const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count();
        waitMs = std::min<int>(waitMs, static_cast<int>(std::max<long long>(0, untilDue)));
    }

    // Callbacks may change the registrations: work on copies (holding their
    // own references) and skip every entry that is gone by its turn. The
    // copies reuse their storage from step to step; a nested run gets fresh.
    std::vector<pollfd> fds = std::move(scratchFds);
    std::vector<Handler> polled = std::move(scratchHandlers);
    std::vector<Timer> due = std::move(scratchTimers);
    fds.clear();
    polled.assign(handlers.begin(), handlers.end());
    for (const Handler& h : polled) fds.push_back({h.fd, POLLIN, 0});
    int ready = ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), waitMs);
    if (ready < 0 && errno != EINTR) ready = 0;
    for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
        // poll reports a hang-up or error unasked and would return at once in step after step, so
        // the handler is told of these as well.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (handlerRegistered(polled[i].id)) polled[i].handler->onFDIsSet(polled[i].fd);
    }

    // The clock is read again because poll and the handlers have taken time, and timers may have
    // come due meanwhile.
    now = Clock::now();
    due.clear();
    for (const Timer& t : timers)
        if (t.due <= now) due.push_back(t);
    for (Timer& t : due) {
        auto it = std::find_if(timers.begin(), timers.end(), [&t](const Timer& x) { return x.id == t.id; });
        if (it == timers.end()) continue;
        // The next tick is counted from this one; a loop that fell behind
        // does not try to catch up with a burst of ticks.
        it->due += std::chrono::milliseconds(it->interval);
        // With an interval of 10 ms and a tick due at 100, running at 104 sets the next to 110 and
        // keeps the rhythm; running at 135 finds 110 already past and sets 145.
        if (it->due <= now) it->due = now + std::chrono::milliseconds(it->interval);
        ++timerCallbackCount;
        // `it` must not be used after this call, since the callback may add or remove timers and
        // so invalidate it. The copy in t keeps the handler alive even if it unregisters itself.
        t.handler->onTimer();
    }
    // Emptied before they are stored, so the scratch vectors hold no reference to a handler
    // between steps.
    polled.clear();
    due.clear();
    scratchFds = std::move(fds);
    scratchHandlers = std::move(polled);
    scratchTimers = std::move(due);
}

void HostRunLoop::runFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    // A step ends early when a descriptor or timer wakes it, so the remaining time is worked out
    // anew for each one.
    for (auto now = Clock::now(); now < end; now = Clock::now())
        runOnce(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
}

bool HostRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        const auto now = Clock::now();
        // The condition gets a last look at the deadline, so a change made during the final step
        // still counts.
        if (now >= end) return done();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        // Waits are cut to 10 ms so that a condition that changes without waking poll is still
        // noticed soon.
        runOnce(static_cast<int>(std::min<long long>(left, 10)));
    }
    return true;
}

}  // namespace vl::host
