// From a button press on a chord box to the chord's first note-on leaving
// vela-blocks through JACK (dummy driver, 256 frames at 48 kHz): the host
// runs as a child process with its editor on the X server named by
// DISPLAY, the press is real X input, and the note-on is timed when the
// cycle of a JACK client connected to midi_out sees it.
//
// The floor is one editor tick (8 ms: the press waits for the next frame)
// plus one block (5.3 ms: the chord waits for the next processing call).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/JackTestClient.h"
#include "tests/support/XTestInput.h"

namespace vl::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kTickMs = 8.0;
constexpr double kBlockMs = 256.0 / 48.0;
constexpr int kClicks = 100;

void BM_ClickToNoteOnThroughJack(benchmark::State& state) {
    const std::string server = "vela-bench-" + std::to_string(std::hash<std::string>{}(VELA_HOST_PATH) % 100000);
    test::ChildProcess jackd({VELA_JACKD_PATH, "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"});
    std::unique_ptr<test::JackTestClient> client;
    for (int i = 0; i < 200 && !(client && client->ok()); ++i) {
        std::this_thread::sleep_for(25ms);
        client = std::make_unique<test::JackTestClient>("vela-bench", server);
    }
    test::XTestInput input;
    if (!client || !client->ok() || !input.ok()) {
        state.SkipWithError("needs jackd and an X display with XTest");
        return;
    }
    test::ChildProcess host({VELA_HOST_PATH, "--bundle", VELA_BUNDLE_PATH, "--connect", client->inPort()},
                            {{"JACK_DEFAULT_SERVER", server}});
    Display* display = XOpenDisplay(nullptr);
    unsigned long window = 0;
    if (host.waitForOutput("playing through JACK", 10s, true)) {
        for (int i = 0; i < 500 && window == 0; ++i) {
            std::this_thread::sleep_for(20ms);
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
            for (unsigned c = 0; c < count && window == 0; ++c) {
                char* name = nullptr;
                if (XFetchName(display, children[c], &name) != 0 && name != nullptr) {
                    if (std::string(name) == "vela.blocks") window = children[c];
                    XFree(name);
                }
            }
            if (children != nullptr) XFree(children);
        }
    }
    XCloseDisplay(display);
    if (window == 0) {
        state.SkipWithError(("the host's window did not appear: " + host.err()).c_str());
        return;
    }
    input.moveTo(window, 640 - 25, 384 - 25);
    std::this_thread::sleep_for(200ms);

    std::vector<double> latencies;
    for (auto _ : state) {
        const std::size_t before = client->received().size();
        const auto pressed = Clock::now();
        input.pressButton(1);
        if (!client->waitForMessages(before + 1, 2s)) {
            state.SkipWithError("no note-on after a press");
            break;
        }
        const auto arrived = client->received()[before].arrived;
        const double ms = std::chrono::duration<double, std::milli>(arrived - pressed).count();
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        input.releaseButton(1);
        const std::size_t chord = client->received().size() - before;
        client->waitForMessages(before + 2 * chord, 2s);
        // A pause that is no multiple of the tick, so presses fall on every
        // phase of the editor's timer and of the block.
        std::this_thread::sleep_for(std::chrono::microseconds(30000 + 1370 * (latencies.size() % 11)));
        state.ResumeTiming();
    }
    host.signal(SIGINT);
    host.waitForExit(10s);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double worst = latencies.back();
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    state.counters["floor_ms"] = kTickMs + kBlockMs;
    state.counters["worst_floor_ms"] = 2 * kTickMs + kBlockMs;
    std::printf("click to note-on: median %.2f ms (floor %.2f), worst %.2f ms (floor %.2f) over %zu clicks\n", median,
                kTickMs + kBlockMs, worst, 2 * kTickMs + kBlockMs, latencies.size());
}
BENCHMARK(BM_ClickToNoteOnThroughJack)->Iterations(kClicks)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vl::bench

BENCHMARK_MAIN();
