#pragma once

#include <memory>
#include <string>

#include "HostObject.h"
#include "vst3/base/IPluginFactory.h"

namespace vl::host {

// A plug-in bundle loaded the way hosts load it: the .so inside the bundle
// opened with dlopen, ModuleEntry called with its handle, the factory taken.
// Destruction releases the factory, calls ModuleExit and closes the library.
class PluginModule {
public:
    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();

    // Null on failure, with the reason in `error`.
    static std::unique_ptr<PluginModule> load(const std::string& bundlePath, std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // <bundle>/Contents/<machine>-linux/<bundle name without .vst3>.so
    static std::string libraryPath(const std::string& bundlePath);

    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory.get(); }
    // The newest factory interface the module offers (null if it has none).
    Steinberg::IPluginFactory2* factory2() const noexcept { return pluginFactory2.get(); }
    Steinberg::IPluginFactory3* factory3() const noexcept { return pluginFactory3.get(); }
    void* handle() const noexcept { return library; }
    Steinberg::GetFactoryProc getFactory() const noexcept { return getFactoryProc; }

private:
    PluginModule() = default;

    void* library = nullptr;
    EntryProc moduleEntry = nullptr;
    ExitProc moduleExit = nullptr;
    Steinberg::GetFactoryProc getFactoryProc = nullptr;
    Ref<Steinberg::IPluginFactory> pluginFactory;
    Ref<Steinberg::IPluginFactory2> pluginFactory2;
    Ref<Steinberg::IPluginFactory3> pluginFactory3;
    bool entered = false;
};

}  // namespace vl::host
