// The editor's view in a host window on the X server, built from the
// program's own libraries (so the allocation counter can tell its code from
// SFML's and the driver's): one frame of the full default grid, drawn and
// put into the window, against a frame that only clears and goes to the
// window the same way; and the CPU time with the editor open and idle.
// Reading the frame back makes the software renderer finish it inside the
// measured time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include <SFML/OpenGL.hpp>

#include "FrameCounters.h"
#include "controller/VSTStateContext.h"
#include "gui/LinuxX11TimerView.h"
#include "gui/QueueEventQueue.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/HostWindow.h"

namespace vl::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 1280;
constexpr int kHeight = 768;

// The editor open at its default size in a host window, its timer on the
// host's run loop.
struct OpenEditor {
    host::Ref<host::HostRunLoop> loop = host::Ref<host::HostRunLoop>::adopt(new host::HostRunLoop);
    VSTStateContext context;
    std::unique_ptr<host::HostWindow> window;
    host::Ref<LinuxX11TimerView> view;
    QueueEventQueue noInput;

    bool open(std::string& error) {
        window =
            host::HostWindow::create("vela.blocks benchmark", "vela-blocks-benchmark", kWidth, kHeight, *loop, error);
        if (!window) return false;
        view = host::Ref<LinuxX11TimerView>::adopt(
            new LinuxX11TimerView(context, Steinberg::ViewRect{0, 0, kWidth, kHeight}, nullptr));
        if (!window->attach(view.get()) || view->drawingTarget() == nullptr) {
            error = "the editor does not open";
            return false;
        }
        loop->runFor(100ms);  // the first frames build the glyph pages
        return true;
    }
    ~OpenEditor() {
        if (window) window->remove();
    }

    // A whole frame: the view draws one even though nothing changed.
    void frame() {
        view->sceneDriver().invalidate();
        view->onTimer();
    }
    // The cheapest frame that goes the same way: cleared, read back and put
    // into the child.
    void clearAndPresent() {
        FrameCanvas& canvas = view->frameCanvas();
        canvas.target().clear(sf::Color(32, 32, 32));
        canvas.display();
        view->presentFrame();
    }
};

void BM_ClearAndPresentEditorFrame(benchmark::State& state) {
    OpenEditor editor;
    std::string error;
    if (!editor.open(error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) editor.clearAndPresent();
}

void BM_EditorRunFrame(benchmark::State& state) {
    OpenEditor editor;
    std::string error;
    if (!editor.open(error)) return state.SkipWithError(error.c_str());
    for (int i = 0; i < 3; ++i) editor.frame();  // warm-up
    measureFrames(state, [&] { editor.frame(); });
}

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The editor open and idle for two seconds of wall time at the tick rate
// given, once it has gone to sleep: the CPU seconds per wall second of this
// (the UI) thread, and of the whole process (the software renderer draws in
// threads of its own), the ticks and the frames drawn meanwhile (none:
// nothing changes).
void BM_EditorIdleCpu(benchmark::State& state) {
    OpenEditor editor;
    std::string error;
    if (!editor.open(error)) return state.SkipWithError(error.c_str());
    editor.view->setFramerate(static_cast<Steinberg::int32>(state.range(0)));
    editor.loop->runFor(500ms);
    for (auto _ : state) {
        const std::uint64_t framesBefore = editor.loop->timerCallbacks();
        const std::uint64_t drawnBefore = editor.view->sceneDriver().framesDrawn();
        const double wall = seconds(CLOCK_MONOTONIC);
        const double thread = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = seconds(CLOCK_PROCESS_CPUTIME_ID);
        editor.loop->runFor(2s);
        const double elapsed = seconds(CLOCK_MONOTONIC) - wall;
        state.counters["ui_thread_cpu_per_s"] = (seconds(CLOCK_THREAD_CPUTIME_ID) - thread) / elapsed;
        state.counters["process_cpu_per_s"] = (seconds(CLOCK_PROCESS_CPUTIME_ID) - process) / elapsed;
        state.counters["ticks_per_s"] = static_cast<double>(editor.loop->timerCallbacks() - framesBefore) / elapsed;
        state.counters["frames_drawn"] = static_cast<double>(editor.view->sceneDriver().framesDrawn() - drawnBefore);
    }
}

BENCHMARK(BM_ClearAndPresentEditorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorRunFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorIdleCpu)->Arg(120)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vl::bench
