// The counted module entry and exit of a Linux plug-in module, with hooks
// that run on the first entry and the last exit.
#pragma once

#include <functional>

namespace Steinberg {

// [main] Counts an entry; the first stores the library handle and runs the
// initialisation hooks, returning their result. Later entries return true.
bool moduleEntry(void* sharedLibraryHandle);
// [main] Counts an exit; the last one clears the handle and runs the
// de-initialisation hooks. An exit without a matching entry returns false
// and changes nothing.
bool moduleExit();
// The handle given to the first entry, or null while the module is not entered.
void* moduleHandle() noexcept;
int moduleEntryCount() noexcept;

// Registers a hook; lower priorities run first. Returns false on failure.
void addModuleInitHook(std::function<bool()> hook, int priority = 0);
void addModuleTerminateHook(std::function<bool()> hook, int priority = 0);

}  // namespace Steinberg
