/*
 * Finds the shared library inside a VST 3 bundle, loads it and fetches its factory. load goes
 * through dlopen, ModuleEntry and GetPluginFactory in that order, and the destructor walks back
 * from whatever point was reached, so each failure simply returns null with the reason in error.
 */
#include "PluginModule.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace vl::host {

using namespace Steinberg;

std::string PluginModule::libraryPath(const std::string& bundlePath) {
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
    // For "/p/Foo.vst3/" the trailing slash is gone by now and the stem becomes "Foo"; on an
    // x86_64 machine the result is "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
    const std::size_t slash = bundle.find_last_of('/');
    std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string suffix = ".vst3";
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    utsname machine{};
    uname(&machine);
    return bundle + "/Contents/" + machine.machine + "-linux/" + stem + ".so";
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& bundlePath, std::string& error) {
    struct stat st {};
    if (stat(bundlePath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a bundle directory: " + bundlePath;
        return nullptr;
    }
    const std::string path = libraryPath(bundlePath);
    std::unique_ptr<PluginModule> module(new PluginModule);
    module->library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module->library == nullptr) {
        const char* why = dlerror();
        error = "dlopen failed: " + std::string(why != nullptr ? why : path);
        return nullptr;
    }
    module->moduleEntry = reinterpret_cast<EntryProc>(dlsym(module->library, "ModuleEntry"));
    module->moduleExit = reinterpret_cast<ExitProc>(dlsym(module->library, "ModuleExit"));
    module->getFactoryProc = reinterpret_cast<GetFactoryProc>(dlsym(module->library, "GetPluginFactory"));
    if (module->moduleEntry == nullptr || module->moduleExit == nullptr || module->getFactoryProc == nullptr) {
        error = "the module lacks one of ModuleEntry, ModuleExit, GetPluginFactory";
        return nullptr;
    }
    if (!module->moduleEntry(module->library)) {
        error = "ModuleEntry returned false";
        return nullptr;
    }
    // ModuleExit is owed only after an entry that returned true; the destructor checks this flag.
    module->entered = true;
    IPluginFactory* raw = module->getFactoryProc();
    if (raw == nullptr) {
        error = "GetPluginFactory returned null";
        return nullptr;
    }
    // Take ownership of the returned reference, then ask for the interfaces.
    auto owned = Ref<FUnknown>::adopt(raw);
    module->pluginFactory = queryRef<IPluginFactory>(owned.get());
    module->pluginFactory2 = queryRef<IPluginFactory2>(owned.get());
    module->pluginFactory3 = queryRef<IPluginFactory3>(owned.get());
    // On this return, owned is destroyed before module because it was declared later, so the
    // factory is released while its library is still loaded.
    if (!module->pluginFactory) {
        error = "the factory does not answer IPluginFactory";
        return nullptr;
    }
    return module;
}

// The factory's code lives in the library: its references go first, then ModuleExit runs, and only
// then is the library unloaded.
PluginModule::~PluginModule() {
    pluginFactory3.reset();
    pluginFactory2.reset();
    pluginFactory.reset();
    if (entered && moduleExit != nullptr) moduleExit();
    if (library != nullptr) dlclose(library);
}

}  // namespace vl::host
