// The three symbols a host looks up in the module.
#include "PluginFactory.h"
#include "vst3/helpers/ModuleEntry.h"

// C linkage keeps the names unmangled for the host's lookup, and default visibility exports them
// even in a build that hides symbols.
#define VL_EXPORT extern "C" __attribute__((visibility("default")))

// No exception may cross the C boundary into the host.
VL_EXPORT Steinberg::IPluginFactory* GetPluginFactory() {
    try {
        return vl::getPluginFactory();
    } catch (...) {
        return nullptr;
    }
}

VL_EXPORT bool ModuleEntry(void* sharedLibraryHandle) {
    try {
        return Steinberg::moduleEntry(sharedLibraryHandle);
    } catch (...) {
        return false;
    }
}

VL_EXPORT bool ModuleExit() {
    try {
        return Steinberg::moduleExit();
    } catch (...) {
        return false;
    }
}
