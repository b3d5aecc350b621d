#include "StandaloneHost.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "ClockBackend.h"
#include "JackBackend.h"
#include "SignalForwarder.h"
#include "hosts/common/GlDriverPin.h"

namespace vl::host {

namespace {

constexpr int kExitSetUpFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

StandaloneHost::StandaloneHost(HostOptions o) : options(std::move(o)) {}

StandaloneHost::~StandaloneHost() { shutDown(); }

void StandaloneHost::report(const std::string& line) const { std::fprintf(stderr, "vela-blocks: %s\n", line.c_str()); }

int StandaloneHost::run() {
    if (!wake.valid()) {
        report("cannot create a pipe");
        return kExitSetUpFailed;
    }
    SignalForwarder signals(wake);
    loop = Ref<HostRunLoop>::adopt(new HostRunLoop);
    wakeHandler = Ref<WakeHandler>::adopt(new WakeHandler([this] { handleWake(); }));
    loop->registerEventHandler(wakeHandler.get(), wake.readFd());
    if (const int status = setUp(); status != 0) {
        shutDown();
        return status;
    }
    waitForQuit();
    shutDown();
    return 0;
}

int StandaloneHost::setUp() {
    const std::string bundle = options.bundlePath.empty() ? HostOptions::defaultBundlePath() : options.bundlePath;
    std::string error;
    module = PluginModule::load(bundle, error);
    if (!module) {
        report("cannot load the plug-in bundle " + bundle + ": " + error);
        return error.rfind("not a bundle directory", 0) == 0 ? kExitUsage : kExitSetUpFailed;
    }
    instance = PluginInstance::create(*module, error);
    if (!instance) {
        report("cannot create the plug-in: " + error);
        return kExitSetUpFailed;
    }
    if (!instance->connect()) {
        report("cannot connect the plug-in's processor and controller");
        return kExitSetUpFailed;
    }
    engine = std::make_unique<AudioEngine>(*instance->processor());
    engine->controllers().read(*instance->controller());
    printer = std::make_unique<EventPrinter>(engine->printRing(), stdout);
    printer->start();

    std::string jackError;
    if (auto jack = JackBackend::open(*engine, wake, options.connectPort, jackError)) {
        onJack = true;
        if (!startBackend(std::move(jack), options.printEvents)) return kExitSetUpFailed;
    } else {
        if (!options.connectPort.empty()) report("no JACK server: --connect " + options.connectPort + " ignored");
        if (!startBackend(std::make_unique<ClockBackend>(*engine), true)) return kExitSetUpFailed;
    }

    if (options.editor) {
        display = std::make_unique<DisplayKeeper>();
        editor = EditorWindow::open(
            *instance->controller(), *loop, [this] { quitRequested = true; }, error);
        if (!editor) {
            report("cannot open the editor: " + error + " (--no-editor runs without a window)");
            return kExitSetUpFailed;
        }
#if defined(__SANITIZE_ADDRESS__)
        // Only for the leak checker of the sanitizer build; others leave the driver alone.
        host::pinGlDriver();
#endif
    }
    return 0;
}

bool StandaloneHost::startBackend(std::unique_ptr<IAudioBackend> next, bool printing) {
    instance->stopProcessing();
    if (!instance->startProcessing(next->sampleRate(), AudioEngine::kMaxBlock)) {
        report("the plug-in refused to process at " + std::to_string(next->sampleRate()) + " Hz");
        return false;
    }
    engine->setSampleRate(next->sampleRate());
    engine->setPrinting(printing);
    backend = std::move(next);
    std::string error;
    if (!backend->start(error)) {
        report(error);
        // A failed connection leaves the client running; anything else cannot play.
        if (!(onJack && error.rfind("cannot connect", 0) == 0)) return false;
    }
    report("playing through " + backend->describe());
    return true;
}

void StandaloneHost::fallBackToClock() {
    // The server has stopped calling the client. The client is closed only
    // at the end: the server may still be telling its other clients, and a
    // socket closed under it then can take it down uncleanly. The engine
    // keeps its count of sounding notes, so their note-offs still come, now
    // printed.
    backend->stop();
    goneBackend = std::move(backend);
    onJack = false;
    report("the JACK server went away");
    if (!startBackend(std::make_unique<ClockBackend>(*engine), true)) wake.post(WakePipe::kQuit);
}

void StandaloneHost::handleWake() {
    char codes[64];
    const int n = wake.drain(codes, sizeof codes);
    for (int i = 0; i < n; ++i) {
        if (codes[i] == WakePipe::kQuit) quitRequested = true;
        if (codes[i] == WakePipe::kJackGone && onJack) fallBackToClock();
    }
}

void StandaloneHost::waitForQuit() {
    while (!quitRequested) loop->runOnce(1000);
}

void StandaloneHost::shutDown() {
    // The view goes first, so that no click starts a chord after the
    // note-offs below; removing it also stops a chord it still holds.
    editor.reset();
    if (backend && engine) {
        // Every note that sounds gets its note-off in the next block; two
        // more blocks make sure the block that carries them has been
        // delivered before processing stops.
        engine->releaseAll();
        const std::uint64_t start = engine->blocks();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The loop keeps running meanwhile: a server that goes now still
        // hands over to the clock.
        while (engine->blocks() < start + 2 && std::chrono::steady_clock::now() < limit) loop->runOnce(5);
    }
    if (backend) backend->stop();
    backend.reset();
    goneBackend.reset();
    if (loop && wakeHandler) loop->unregisterEventHandler(wakeHandler.get());
    wakeHandler.reset();
    if (printer) printer->stop();
    if (engine && engine->droppedPrints() > 0)
        report(std::to_string(engine->droppedPrints()) + " events were not printed (output too slow)");
    printer.reset();
    engine.reset();
    instance.reset();  // processing stopped, disconnected, terminated, released
    module.reset();
    loop.reset();
    display.reset();
}

}  // namespace vl::host
