#include "StandaloneHost.h"

#include <dlfcn.h>

#include <cstdio>
#include <thread>

#include "ClockBackend.h"
#include "DisplayRoom.h"
#include "DisplayScale.h"
#include "SignalForwarder.h"
#include "hosts/common/GlDriverPin.h"
#include "hosts/common/HostMessage.h"
#include "vst3/vst/IConnectionPoint.h"

namespace vl::host {

using namespace std::chrono_literals;

namespace {

constexpr auto kTickInterval = 1s;
constexpr int kReportedXFailures = 5;

}  // namespace

StandaloneHost::StandaloneHost(HostOptions o) : options(std::move(o)) {}

StandaloneHost::~StandaloneHost() { shutDown(); }

void StandaloneHost::report(const std::string& line) const { std::fprintf(stderr, "vela-blocks: %s\n", line.c_str()); }

int StandaloneHost::run() {
    if (!wake.valid()) {
        report("cannot create a pipe");
        return kExitFailed;
    }
    SignalForwarder signals(wake);
    loop = Ref<HostRunLoop>::adopt(new HostRunLoop);
    wakeHandler = Ref<WakeHandler>::adopt(new WakeHandler([this] { handleWake(); }));
    loop->registerEventHandler(wakeHandler.get(), wake.readFd());
    if (const int status = setUp(); status != 0) {
        shutDown();
        return status;
    }
    running = true;
    waitForQuit();
    shutDown();
    return exitStatus;
}

int StandaloneHost::setUp() {
    if (const int status = openStateFile(); status != 0) return status;
    bundle = options.bundlePath.empty() ? HostOptions::defaultBundlePath() : options.bundlePath;
    if (bundle.empty()) {
        std::string places;
        for (const std::string& place : HostOptions::bundleSearchPath()) places += (places.empty() ? "" : ", ") + place;
        report("found no vela.blocks.vst3 in " + places + " (--bundle PATH names one)");
        return kExitUsage;
    }
    std::string error;
    module = PluginModule::load(bundle, error);
    if (!module) {
        report("cannot load the plug-in bundle " + bundle + ": " + error);
        return error.rfind("not a bundle directory", 0) == 0 ? kExitUsage : kExitFailed;
    }
    instance = PluginInstance::create(*module, error);
    if (!instance) {
        report("cannot create the plug-in: " + error);
        return kExitFailed;
    }
    if (!instance->connect()) {
        report("cannot connect the plug-in's processor and controller");
        return kExitFailed;
    }
    restoreState();
    if (options.keysChosen && !chooseKeyboardMode()) {
        report("the plug-in refused --keys " + std::string(keyboardModeName(options.keys)));
        return kExitFailed;
    }
    engine = std::make_unique<AudioEngine>(*instance->processor());
    engine->setWake(&wake);
    engine->setTempo(options.tempo);
    engine->controllers().read(*instance->controller());
    printer = std::make_unique<EventPrinter>(engine->printRing(), stdout);
    printer->start();
    if (const int status = startAudio(); status != 0) return status;
    return options.editor ? openEditor() : 0;
}

int StandaloneHost::openStateFile() {
    const bool chosen = !options.statePath.empty();
    stateFile = std::make_unique<StateFile>(chosen ? options.statePath : StateFile::defaultPath(), !chosen);
    std::string reason;
    if (stateFile->checkWritable(reason)) return 0;
    if (chosen) {
        report("cannot save the state to " + stateFile->path() + " (--state): " + reason);
        return kExitUsage;
    }
    report("the settings will not be saved in " + stateFile->path() + ": " + reason);
    stateWritable = false;
    return 0;
}

void StandaloneHost::restoreState() {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    const StateFile::ReadResult read = stateFile->read(bytes, reason);
    if (read == StateFile::ReadResult::kMissing) return;  // a first run: the defaults
    if (read == StateFile::ReadResult::kRead) {
        const Steinberg::tresult result = instance->restoreState(bytes);
        if (result == Steinberg::kResultOk || result == Steinberg::kNotImplemented) return;
        reason = result == Steinberg::kResultFalse
                     ? "the plug-in does not take it as a state (damaged, or saved by a newer version)"
                     : "the plug-in could not restore it (error " + std::to_string(result) + ")";
    }
    stateFileKept = true;
    report("cannot restore the state from " + stateFile->path() + ": " + reason +
           "; starting from the defaults, and the file is kept as it is");
}

void StandaloneHost::saveState() {
    if (!stateFile || !instance || !stateWritable) return;
    if (stateFileKept) {
        report("the settings are not saved: " + stateFile->path() +
               " could not be read and is kept as it is; move it away to save them again");
        return;
    }
    std::vector<std::uint8_t> bytes;
    const Steinberg::tresult result = instance->controllerState(bytes);
    if (result == Steinberg::kNotImplemented) return;  // a plug-in that keeps no state
    std::string reason = "the plug-in gave no state (error " + std::to_string(result) + ")";
    if ((result != Steinberg::kResultOk || bytes.empty()) || !stateFile->write(bytes, reason))
        report("the settings are not saved in " + stateFile->path() + ": " + reason);
}

int StandaloneHost::startAudio() {
    std::string error;
    if (auto client = JackBackend::open(*engine, wake, options.connectPort, error)) {
        if (client->targetIsOwnPort()) {
            report("refusing --connect " + options.connectPort +
                   ": that is this program's own port, and midi_out would feed its notes straight back in; " +
                   client->otherMidiInputs());
            return kExitUsage;
        }
        if (options.play)
            report(
                "--play starts the internal clock's transport only; with a JACK server, JACK's transport "
                "controls (jack_transport, a DAW) start and stop playing");
        return startJack(std::move(client)) ? 0 : kExitFailed;
    }
    if (error != JackBackend::kNoServer) {
        // A server that runs but did not answer in time, under load, say.
        report("cannot join the JACK server: " + error + "; trying again every second");
        jackLost = true;
    } else {
        report(
            "no JACK server found, so nothing is heard. For sound, start JACK (or PipeWire's JACK) and a "
            "synthesizer, then run vela-blocks again" +
            std::string(options.connectPort.empty() ? " with --connect SYNTH:PORT ('jack_lsp' lists the ports)"
                                                    : " (--connect " + options.connectPort + " was not used)"));
    }
    if (options.keysChosen && error == JackBackend::kNoServer)
        report("--keys " + std::string(keyboardModeName(options.keys)) +
               " has nothing to listen to without a JACK server: a keyboard's keys reach vela-blocks only "
               "through its JACK port midi_in");
    return startBackend(std::make_unique<ClockBackend>(*engine, options.play), true) ? 0 : kExitFailed;
}

int StandaloneHost::openEditor() {
    xFailures = std::make_unique<XFailureHandlers>(wake, [this](const std::string& name) { lastWords(name); });
    graphicsWarnings = std::make_unique<GraphicsWarnings>(options.verbose);
    display = std::make_unique<DisplayKeeper>();
    std::string error;
    const float scale = options.scale > 0.0f ? options.scale : displayContentScale();
    editor = EditorWindow::open(
        *instance->controller(), *loop, scale, displayRoom(), [this] { quitRequested = true; }, error);
    if (!editor) {
        report("cannot open the editor: " + error + " (--no-editor runs without a window)");
        return kExitFailed;
    }
    editor->window().setDestroyCallback([this] {
#if defined(__SANITIZE_ADDRESS__)
        keepModuleMapped();
#endif
        endBecause("the window was destroyed by another X client");
    });
#if defined(__SANITIZE_ADDRESS__)
    // Only for the leak checker of the sanitizer build; others leave the driver alone.
    host::pinGlDriver();
#endif
    return 0;
}

bool StandaloneHost::chooseKeyboardMode() {
    auto controller = queryRef<Steinberg::Vst::IConnectionPoint>(instance->controller());
    if (!controller) return false;
    auto message = Ref<HostMessage>::adopt(new HostMessage);
    message->setMessageID(kKeyboardModeMessageId);
    message->getAttributes()->setInt(kKeyboardModeMessageAttr, static_cast<Steinberg::int64>(options.keys));
    return controller->notify(message.get()) == Steinberg::kResultOk;
}

bool StandaloneHost::startBackend(std::unique_ptr<IAudioBackend> next, bool printing) {
    if (backend) backend->stop();
    jack = nullptr;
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
        return false;
    }
    report("playing through " + backend->describe());
    return true;
}

bool StandaloneHost::startJack(std::unique_ptr<JackBackend> client) {
    JackBackend& started = *client;
    if (!startBackend(std::move(client), options.printEvents)) return false;
    jack = &started;
    jackJoined = true;
    std::string line;
    started.connectOutput(line);
    if (!line.empty()) report(line);
    return true;
}

void StandaloneHost::fallBackToClock() {
    // The server has stopped calling the client. The client is closed a
    // tick later, before looking for a server again: the server may still
    // be telling its other clients, and a socket closed under it then can
    // take it down uncleanly. The engine keeps its count of sounding notes,
    // so their note-offs still come, now printed.
    backend->stop();
    goneBackend = std::move(backend);
    jack = nullptr;
    jackLost = true;
    report("the JACK server went away; looking for it again every second");
    if (!startBackend(std::make_unique<ClockBackend>(*engine, options.play), true)) wake.post(WakePipe::kQuit);
}

void StandaloneHost::rejoinJack() {
    // The old client goes first: a client of the gone server still open
    // would leave the JACK library tied to that server.
    goneBackend.reset();
    std::string error;
    auto client = JackBackend::open(*engine, wake, options.connectPort, error);
    if (!client) return;
    report(jackJoined ? "the JACK server is back" : "joined the JACK server");
    jackLost = false;
    if (!startJack(std::move(client)) && !startBackend(std::make_unique<ClockBackend>(*engine, options.play), true))
        wake.post(WakePipe::kQuit);
}

void StandaloneHost::handOutputValues() {
    if (!engine || !instance) return;
    engine->takeOutputValues([this](Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) {
        instance->controller()->setParamNormalized(id, value);
    });
}

void StandaloneHost::tick() {
    std::string line;
    if (jack != nullptr && jack->retryConnection(line)) report(line);
    if (jack == nullptr && jackLost) rejoinJack();
}

void StandaloneHost::handleWake() {
    char codes[64];
    const int n = wake.drain(codes, sizeof codes);
    for (int i = 0; i < n; ++i) {
        if (codes[i] == WakePipe::kQuit) quitRequested = true;
        if (codes[i] == WakePipe::kJackGone && jack != nullptr) fallBackToClock();
        if (codes[i] == WakePipe::kXFailure) checkWindowAfterXFailure();
    }
}

void StandaloneHost::checkWindowAfterXFailure() {
    std::size_t notKept = 0;
    const std::vector<XFailure> failures = xFailures ? xFailures->take(notKept) : std::vector<XFailure>{};
    if (!editor || quitRequested) return;
    // A failed request is most often the first sign of a window destroyed
    // under the editor; the host's own connection then has its
    // DestroyNotify, which ends the run.
    editor->window().sync();
    if (quitRequested) return;
    for (const XFailure& failure : failures)
        if (xFailuresReported++ < kReportedXFailures)
            report(XFailureHandlers::describe(editor->window().display(), failure) + ", carrying on");
    if (xFailuresReported == kReportedXFailures && (notKept > 0 || !failures.empty())) {
        report("further X errors are not shown");
        ++xFailuresReported;
    }
}

#if defined(__SANITIZE_ADDRESS__)
void StandaloneHost::keepModuleMapped() const {
    // The editor keeps a drawing window whose X window vanished under it,
    // unused until the process ends (closing it would send requests on the
    // vanished window). What that window holds is referred to from the
    // libraries the bundle brought in; unloaded at the end, they would
    // leave it to the leak checker as leaked. One more reference keeps them
    // mapped.
    dlopen(PluginModule::libraryPath(bundle).c_str(), RTLD_NOW | RTLD_NOLOAD);
}
#endif

void StandaloneHost::endBecause(const std::string& why) {
    if (quitRequested) return;
    report(why + "; ending");
    exitStatus = kExitFailed;
    quitRequested = true;
}

void StandaloneHost::lastWords(const std::string& displayName) {
    // Inside Xlib on a dead connection: no X call from here, and no run
    // loop, whose handlers would call X. The audio thread needs neither.
    releaseNotes(false);
    if (backend) backend->stop();
    if (printer) printer->stop();
    if (running) saveState();
    report("lost the connection to the X server" + (displayName.empty() ? "" : " " + displayName) +
           " (the window was killed, or the server ended); ending");
}

void StandaloneHost::waitForQuit() {
    auto nextTick = Clock::now() + kTickInterval;
    while (!quitRequested) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        loop->runOnce(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
        handOutputValues();
        if (Clock::now() >= nextTick) {
            tick();
            nextTick = Clock::now() + kTickInterval;
        }
    }
}

void StandaloneHost::releaseNotes(bool runLoop) {
    if (!backend || !engine) return;
    // Every note that sounds gets its note-off in the next block; two more
    // blocks make sure the block that carries them has been delivered.
    engine->releaseAll();
    const std::uint64_t start = engine->blocks();
    const auto limit = Clock::now() + 2s;
    while (engine->blocks() < start + 2 && Clock::now() < limit) {
        // The loop keeps running meanwhile: a server that goes now still
        // hands over to the clock.
        if (runLoop)
            loop->runOnce(5);
        else
            std::this_thread::sleep_for(5ms);
    }
}

void StandaloneHost::shutDown() {
    // The view goes first, so that no click starts a chord after the
    // note-offs below; removing it also stops a chord it still holds.
    editor.reset();
    releaseNotes(true);
    if (running) saveState();
    running = false;
    if (backend) backend->stop();
    backend.reset();
    jack = nullptr;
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
    graphicsWarnings.reset();
    xFailures.reset();
}

}  // namespace vl::host
