// From a button press on a chord box to the chord's first note-on leaving
// vela-blocks through JACK: the host runs as a child process with its editor
// on the X server named by DISPLAY and plays into the JACK server named by
// JACK_DEFAULT_SERVER (scripts/bench.sh starts one on the dummy driver, 256
// frames at 48 kHz). The press is real X input; the note-on is timed in the
// cycle of a JACK client connected to midi_out, which runs right after the
// host's, plus the frames it sits into that cycle's block.
//
// The floor is one editor tick (8 ms: the press waits for the next frame)
// plus one block (5.3 ms: the chord waits for the next processing call) for
// the median, and two ticks plus one block for the worst.
//
// From a key on midi_in to its chord on midi_out, with --keys chords: one
// client plays the key into midi_in, another records midi_out, so the graph
// runs key, host, recorder in one cycle. The chord must leave in the key's
// period, at the key's frame: 0 frames late.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/FirstEditorLayout.h"
#include "hosts/common/XTestInput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackTestClient.h"
#include "tests/support/Screen.h"

namespace vl::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kTickMs = 8.0;
constexpr double kBlockMs = 256.0 / 48.0;
constexpr int kClicks = 100;

void BM_ClickToNoteOnThroughJack(benchmark::State& state) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    if (server == nullptr) {
        state.SkipWithError("needs a JACK server named by JACK_DEFAULT_SERVER (scripts/bench.sh starts one)");
        return;
    }
    test::JackTestClient client("vela-bench");
    host::XTestInput input;
    test::Screen screen;
    if (!client.ok() || !input.ok() || !screen.ok()) {
        state.SkipWithError("needs the JACK server and an X display with XTest");
        return;
    }
    const double sampleRate = 48000.0;
    // The settings folder scripts/bench.sh gives it holds nothing yet: the
    // editor opens as new, with the grid where the click below expects it.
    test::ChildProcess host({VELA_HOST_PATH, "--bundle", VELA_BUNDLE_PATH, "--connect", client.inPort()});
    const auto [window, editor] = host.waitForOutput("playing through JACK", 10s, true)
                                      ? screen.waitForEditor("vela.blocks", 10s)
                                      : std::pair<unsigned long, unsigned long>{0, 0};
    if (editor == 0) {
        state.SkipWithError(("the host's editor did not appear: " + host.err()).c_str());
        return;
    }
    // Chord box 0 of the first note block, where the new editor shows it.
    const sf::Vector2i box = host::firstEditorChordBoxPixel(1280, 768, 0, 0);
    input.moveTo(window, box.x, box.y);
    const auto pointerIn = Clock::now() + 2s;
    while (screen.underPointer(window) != editor && Clock::now() < pointerIn) std::this_thread::sleep_for(5ms);

    std::vector<double> latencies;
    for (auto _ : state) {
        const std::size_t before = client.received().size();
        const auto pressed = Clock::now();
        input.pressButton(1);
        if (!client.waitForMessages(before + 1, 2s)) {
            const bool late = client.waitForMessages(before + 1, 3s);
            std::fprintf(stderr, "click %zu: no note-on within 2 s (%s); %zu messages so far; host: %s\n",
                         latencies.size() + 1, late ? "came later" : "none after 5 s", client.received().size(),
                         host.err().c_str());
            state.SkipWithError("no note-on after a press");
            break;
        }
        const test::MidiMessage first = client.received()[before];
        const auto leaves = first.arrived + std::chrono::duration<double>(first.offset / sampleRate);
        const double ms = std::chrono::duration<double, std::milli>(leaves - pressed).count();
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        input.releaseButton(1);
        const std::size_t chord = client.received().size() - before;
        client.waitForMessages(before + 2 * chord, 2s);
        // A pause that is no multiple of the tick or the block, so that the
        // presses fall on every phase of the editor's timer and the cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(30000 + 1370 * (latencies.size() % 11)));
    }
    host.signal(SIGINT);
    host.waitForExit(10s);
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double worst = latencies.back();
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    state.counters["median_floor_ms"] = kTickMs + kBlockMs;
    state.counters["worst_floor_ms"] = 2 * kTickMs + kBlockMs;
    std::printf("click to note-on: median %.2f ms (floor %.2f), worst %.2f ms (floor %.2f), best %.2f ms, %zu clicks\n",
                median, kTickMs + kBlockMs, worst, 2 * kTickMs + kBlockMs, latencies.front(), latencies.size());
}
BENCHMARK(BM_ClickToNoteOnThroughJack)->Iterations(kClicks)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyToChordThroughJack(benchmark::State& state) {
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr) {
        state.SkipWithError("needs a JACK server named by JACK_DEFAULT_SERVER (scripts/bench.sh starts one)");
        return;
    }
    test::JackTestClient keyboard("vela-bench-keys");
    test::JackTestClient recorder("vela-bench-chords");
    if (!keyboard.ok() || !recorder.ok()) {
        state.SkipWithError("needs the JACK server");
        return;
    }
    // A state file of its own: --keys is kept with the settings, and the user's must not change.
    const std::string stateFile = "/tmp/vela-bench-keys-" + std::to_string(getpid()) + ".state";
    std::remove(stateFile.c_str());
    test::ChildProcess host({VELA_HOST_PATH, "--bundle", VELA_BUNDLE_PATH, "--no-editor", "--keys", "chords", "--state",
                             stateFile, "--connect", recorder.inPort()});
    if (!host.waitForOutput("playing through JACK", 10s, true)) {
        state.SkipWithError(("the host did not start: " + host.err()).c_str());
        return;
    }
    const std::string marker = "JACK client '";
    const std::size_t at = host.err().find(marker) + marker.size();
    const std::string name = host.err().substr(at, host.err().find('\'', at) - at);
    if (!keyboard.waitForPort(name + ":midi_in", 5s) || !keyboard.connect(keyboard.outPort(), name + ":midi_in")) {
        state.SkipWithError("cannot connect to the host's midi_in");
        return;
    }
    std::this_thread::sleep_for(50ms);
    const std::uint32_t period = keyboard.bufferSize();

    std::vector<double> lateFrames;
    int samePeriod = 0;
    for (auto _ : state) {
        const std::size_t sentBefore = keyboard.sent().size();
        const std::size_t before = recorder.received().size();
        const std::uint32_t offset = static_cast<std::uint32_t>(lateFrames.size() * 37 % period);
        keyboard.sendInOneBlock({{{0x90, 60, 100}, offset}});
        if (!recorder.waitForMessages(before + 1, 2s)) {
            state.SkipWithError(("no chord after a key: " + host.err()).c_str());
            break;
        }
        while (keyboard.sent().size() == sentBefore) std::this_thread::sleep_for(1ms);
        const test::MidiMessage key = keyboard.sent()[sentBefore];
        const test::MidiMessage first = recorder.received()[before];
        const double late = static_cast<double>(first.frame) - static_cast<double>(key.frame);
        lateFrames.push_back(late);
        if (first.frame / period == key.frame / period && late >= 0) ++samePeriod;
        state.SetIterationTime(late / 48000.0);
        std::this_thread::sleep_for(5ms);  // the whole chord is in
        const std::size_t chord = recorder.received().size() - before;
        keyboard.sendInOneBlock({{{0x80, 60, 0}, 0}});
        recorder.waitForMessages(before + 2 * chord, 2s);
    }
    host.signal(SIGINT);
    host.waitForExit(10s);
    std::remove(stateFile.c_str());
    if (lateFrames.empty()) return;
    std::sort(lateFrames.begin(), lateFrames.end());
    state.counters["median_frames_late"] = lateFrames[lateFrames.size() / 2];
    state.counters["worst_frames_late"] = lateFrames.back();
    state.counters["in_the_keys_period"] = static_cast<double>(samePeriod) / static_cast<double>(lateFrames.size());
    std::printf(
        "key to chord: median %.0f frames late, worst %.0f (target 0: the key's own period); %d of %zu "
        "chords in the key's period\n",
        lateFrames[lateFrames.size() / 2], lateFrames.back(), samePeriod, lateFrames.size());
}
BENCHMARK(BM_KeyToChordThroughJack)->Iterations(kClicks)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vl::bench

BENCHMARK_MAIN();
