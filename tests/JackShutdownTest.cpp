// The JACK client when its server goes away. libjack may run the shutdown
// callback on its own thread while the client's process thread is still
// inside the engine; the standalone then stops the client and starts its
// clock on the same engine, so stopping must wait for that cycle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/standalone/AudioEngine.h"
#include "hosts/standalone/JackBackend.h"
#include "hosts/standalone/WakePipe.h"
#include "support/PrivateJackServer.h"
#include "vst3/helpers/AudioEffect.h"

namespace vl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A processor whose process, once held, waits inside until let go: a JACK
// cycle caught in the engine.
class HeldProcessor : public Steinberg::Vst::AudioEffect {
public:
    Steinberg::tresult process(Steinberg::Vst::ProcessData&) override {
        std::unique_lock lock(mutex);
        ++calls;
        if (holding) {
            ++inside;
            changed.notify_all();
            changed.wait(lock, [this] { return !holding; });
            --inside;
        }
        return Steinberg::kResultOk;
    }
    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void letGo() {
        std::lock_guard lock(mutex);
        holding = false;
        changed.notify_all();
    }
    bool waitUntilInside(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [this] { return inside > 0; });
    }
    int callCount() {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int inside = 0;
    int calls = 0;
};

template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(JackShutdownTest, StoppingWaitsForTheCycleStillInTheEngine) {
    PrivateJackServer server;
    ASSERT_TRUE(server.start()) << server.log();
    const char* shared = getenv("JACK_DEFAULT_SERVER");
    const std::string sharedServer = shared != nullptr ? shared : "";
    ASSERT_EQ(setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1), 0);
    auto* processor = new HeldProcessor;
    {
        host::AudioEngine engine(*processor);
        host::WakePipe wake;
        std::string error;
        auto backend = host::JackBackend::open(engine, wake, "", error);
        ASSERT_TRUE(backend) << error << "\nthe server said: " << server.log();
        processor->hold();
        ASSERT_TRUE(backend->start(error)) << error;
        ASSERT_TRUE(processor->waitUntilInside(5s)) << "no JACK cycle reached the engine";

        // The server ends while the cycle is inside: the shutdown callback
        // comes from libjack's other thread.
        ASSERT_TRUE(server.stop()) << server.log();
        ASSERT_TRUE(waitFor([&] { return backend->gone(); }, 10s)) << "no shutdown callback";

        std::atomic<bool> stopped{false};
        std::thread mainThread([&] {
            backend->stop();
            stopped.store(true);
        });
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(stopped.load()) << "stop returned while a JACK cycle was inside the engine";
        processor->letGo();
        mainThread.join();
        const int calls = processor->callCount();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(processor->callCount(), calls) << "a JACK cycle reached the engine after stop";
        backend.reset();
    }
    if (shared != nullptr)
        setenv("JACK_DEFAULT_SERVER", sharedServer.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    processor->release();
}

}  // namespace
}  // namespace vl::test
