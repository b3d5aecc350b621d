// The program behind vela-blocks: the built bundle loaded as a DAW loads
// it, processing driven by JACK or the internal clock, the editor in a
// window, and an orderly end.
#pragma once

#include <memory>
#include <string>

#include "AudioEngine.h"
#include "DisplayKeeper.h"
#include "EditorWindow.h"
#include "EventPrinter.h"
#include "HostOptions.h"
#include "IAudioBackend.h"
#include "WakeHandler.h"
#include "WakePipe.h"
#include "hosts/common/HostRunLoop.h"
#include "hosts/common/PluginInstance.h"
#include "hosts/common/PluginModule.h"

namespace vl::host {

class StandaloneHost {
public:
    explicit StandaloneHost(HostOptions options);
    ~StandaloneHost();
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    // [main] Runs until a signal or the window ends it; the exit status.
    int run();

private:
    int setUp();
    // Tells the plug-in the keyboard mode of --keys; false when it refused.
    bool chooseKeyboardMode();
    bool startBackend(std::unique_ptr<IAudioBackend> backend, bool printing);
    void fallBackToClock();
    void waitForQuit();
    // Handles the codes on the wake pipe.
    void handleWake();
    void shutDown();
    void report(const std::string& line) const;

    HostOptions options;
    WakePipe wake;
    Ref<HostRunLoop> loop;
    Ref<WakeHandler> wakeHandler;
    bool quitRequested = false;
    std::unique_ptr<PluginModule> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<EventPrinter> printer;
    std::unique_ptr<IAudioBackend> backend;
    std::unique_ptr<IAudioBackend> goneBackend;  // a JACK client whose server went away
    std::unique_ptr<DisplayKeeper> display;      // the X connection that outlives the rest
    std::unique_ptr<EditorWindow> editor;
    bool onJack = false;
};

}  // namespace vl::host
