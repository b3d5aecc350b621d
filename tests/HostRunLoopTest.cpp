// The host's run loop: timers and descriptor handlers that change the
// registrations from inside their own callbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "hosts/common/HostRunLoop.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Linux;
using namespace std::chrono_literals;
using host::HostObject;
using host::HostRunLoop;
using host::Ref;

// The tick is counted before the action runs, so an action that looks at ticks already sees the
// current one.
class Timer final : public HostObject<ITimerHandler> {
public:
    void onTimer() override {
        ++ticks;
        if (action) action();
    }
    int ticks = 0;
    std::function<void()> action;
};

class Reader final : public HostObject<IEventHandler> {
public:
    void onFDIsSet(FileDescriptor fd) override {
        char byte = 0;
        // Takes one byte out of the pipe, so a single written byte is used up by one call. An end
        // of file or an error is not counted.
        if (::read(fd, &byte, 1) == 1) ++reads;
        // Stays last because the action may unregister this reader and so give up its last
        // reference; no member is touched afterwards.
        if (action) action();
    }
    int reads = 0;
    std::function<void()> action;
};

// Relies on release returning the count that remains. The caller must hold a reference of its own,
// or the release would destroy the object.
template <typename T>
int refCount(T& object) {
    object.addRef();
    return static_cast<int>(object.release());
}

TEST(HostRunLoopTest, AnswersAndReferences) {
    Ref<HostRunLoop> loop = Ref<HostRunLoop>::adopt(new HostRunLoop);
    Ref<Timer> timer = Ref<Timer>::adopt(new Timer);
    Ref<Reader> reader = Ref<Reader>::adopt(new Reader);
    EXPECT_EQ(loop->registerTimer(nullptr, 10), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(timer.get(), 0), kInvalidArgument);
    EXPECT_EQ(loop->registerEventHandler(nullptr, 0), kInvalidArgument);
    EXPECT_EQ(loop->unregisterTimer(timer.get()), kResultFalse);
    EXPECT_EQ(loop->unregisterEventHandler(reader.get()), kResultFalse);

    // Descriptor 0 serves only as a number here, since the loop is never run in this test.
    EXPECT_EQ(loop->registerTimer(timer.get(), 10), kResultOk);
    EXPECT_EQ(loop->registerEventHandler(reader.get(), 0), kResultOk);
    // One reference is held by the test's Ref and one by the loop; unregistering must bring the
    // count back to 1.
    EXPECT_EQ(refCount(*timer), 2);
    EXPECT_EQ(refCount(*reader), 2);
    EXPECT_EQ(loop->timerInterval(timer.get()), 10u);
    EXPECT_EQ(loop->unregisterTimer(timer.get()), kResultOk);
    EXPECT_EQ(loop->unregisterEventHandler(reader.get()), kResultOk);
    EXPECT_EQ(refCount(*timer), 1);
    EXPECT_EQ(refCount(*reader), 1);
    EXPECT_EQ(loop->timerCount() + loop->handlerCount(), 0u);
}

TEST(HostRunLoopTest, CallbacksMayChangeTheRegistrations) {
    Ref<HostRunLoop> loop = Ref<HostRunLoop>::adopt(new HostRunLoop);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);

    // A reader that goes away on its first byte, taking the last reference
    // to itself with it, and starts a timer that stops itself after 3 ticks.
    auto* reader = new Reader;
    auto* timer = new Timer;
    // Takes over the reference that came with new, so the timer outlives its own unregistration
    // and its ticks can still be read at the end.
    Ref<Timer> keepTimer = Ref<Timer>::adopt(timer);
    // Unregistering comes last: it can destroy the reader, and with it this very function and its
    // captures.
    reader->action = [&] {
        loop->registerTimer(timer, 5);
        loop->unregisterEventHandler(reader);
    };
    timer->action = [&] {
        if (timer->ticks == 3) loop->unregisterTimer(timer);
    };
    ASSERT_EQ(loop->registerEventHandler(reader, fds[0]), kResultOk);
    reader->release();  // the loop's reference is the only one left

    // With nothing written yet, the reader must not be called, and so the timer is not registered
    // either.
    loop->runFor(20ms);
    EXPECT_EQ(loop->handlerCount(), 1u);
    EXPECT_EQ(timer->ticks, 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    // Waits on the handler count and not on the reader, which may be gone by then. The 1s is only
    // an upper limit.
    EXPECT_TRUE(loop->runUntil([&] { return loop->handlerCount() == 0; }, 1s));
    EXPECT_TRUE(loop->runUntil([&] { return timer->ticks == 3 && loop->timerCount() == 0; }, 1s));
    // Room for about six more ticks at 5 ms, so a timer that was still running would push the
    // count past 3.
    loop->runFor(30ms);
    EXPECT_EQ(timer->ticks, 3);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace vl::test
