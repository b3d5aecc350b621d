// The program behind vela-blocks: the built bundle loaded as a DAW loads
// it, its state loaded from and saved to a file, processing driven by JACK
// or the internal clock, the editor in a window, and an orderly end also
// when the window or the X server goes away.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "AudioEngine.h"
#include "DisplayKeeper.h"
#include "EditorWindow.h"
#include "EventPrinter.h"
#include "GraphicsWarnings.h"
#include "HostOptions.h"
#include "IAudioBackend.h"
#include "JackBackend.h"
#include "StateFile.h"
#include "WakeHandler.h"
#include "WakePipe.h"
#include "XFailureHandlers.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/PluginInstance.h"
#include "hosts/common/PluginModule.h"

namespace vl::host {

class StandaloneHost {
public:
    static constexpr int kExitFailed = 1;  // set-up failed, or the window or display went away
    static constexpr int kExitUsage = 2;   // a bad option or option value

    explicit StandaloneHost(HostOptions options);
    ~StandaloneHost();
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    // [main] Runs until a signal, the window or the loss of the X
    // connection ends it; the exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    int setUp();
    int openStateFile();
    void restoreState();
    void saveState();
    int startAudio();
    int openEditor();
    // Tells the plug-in the keyboard mode of --keys; false when it refused.
    bool chooseKeyboardMode();
    bool startBackend(std::unique_ptr<IAudioBackend> backend, bool printing);
    bool startJack(std::unique_ptr<JackBackend> jack);
    void fallBackToClock();
    void rejoinJack();
    void waitForQuit();
    // Once a second: a connection that waits for its port, a server to rejoin.
    void tick();
    // What the plug-in reported through its output parameters, to its
    // controller, as a DAW hands it on.
    void handOutputValues();
    // Handles the codes on the wake pipe.
    void handleWake();
    void checkWindowAfterXFailure();
    // Ends the run with exit status 1, saying why.
    void endBecause(const std::string& why);
#if defined(__SANITIZE_ADDRESS__)
    void keepModuleMapped() const;
#endif
    // [main, inside Xlib] The X connection is lost: note-offs, the state,
    // a last line; the process then ends.
    void lastWords(const std::string& display);
    // Every sounding note gets its note-off, delivered within two blocks;
    // `runLoop` keeps the run loop going meanwhile.
    void releaseNotes(bool runLoop);
    void shutDown();
    void report(const std::string& line) const;

    HostOptions options;
    std::string bundle;
    WakePipe wake;
    Ref<HostRunLoop> loop;
    Ref<WakeHandler> wakeHandler;
    bool quitRequested = false;
    bool running = false;  // set up completely: the state is saved at the end
    int exitStatus = 0;
    std::unique_ptr<StateFile> stateFile;
    bool stateWritable = true;
    bool stateFileKept = false;  // it could not be read, so it is not overwritten
    std::unique_ptr<PluginModule> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<EventPrinter> printer;
    std::unique_ptr<IAudioBackend> backend;
    std::unique_ptr<IAudioBackend> goneBackend;  // a JACK client whose server went away
    JackBackend* jack = nullptr;                 // the backend, while it is a JACK client
    bool jackLost = false;                       // on the clock, looking for the server every tick
    bool jackJoined = false;                     // played through a server once
    std::unique_ptr<XFailureHandlers> xFailures;
    int xFailuresReported = 0;
    std::unique_ptr<GraphicsWarnings> graphicsWarnings;
    std::unique_ptr<DisplayKeeper> display;  // the X connection that outlives the rest
    std::unique_ptr<EditorWindow> editor;
};

}  // namespace vl::host
