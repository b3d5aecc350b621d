/*
 * Runs registered hooks when the module's entry count rises to one or falls back to zero, keeping
 * count, handle and hooks in one shared ModuleState.
 */
#include "ModuleEntry.h"

#include <algorithm>
#include <vector>

namespace Steinberg {
namespace {

struct Hook {
    int priority;
    std::function<bool()> run;
};

struct ModuleState {
    int counter = 0;
    void* handle = nullptr;
    std::vector<Hook> initHooks;
    std::vector<Hook> terminateHooks;
};

ModuleState& state() {
    // Built on first use, so a static initialiser elsewhere can add hooks before moduleEntry runs.
    static ModuleState s;
    return s;
}

bool runHooks(std::vector<Hook>& hooks) {
    // Stable, so hooks of equal priority keep the order they were added in.
    std::stable_sort(hooks.begin(), hooks.end(), [](const Hook& a, const Hook& b) { return a.priority < b.priority; });
    bool ok = true;
    for (const Hook& hook : hooks) {
        try {
            // The hook is called first in the expression, so an earlier failure does not skip
            // later hooks.
            ok = hook.run() && ok;
        } catch (...) {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool moduleEntry(void* sharedLibraryHandle) {
    ModuleState& s = state();
    if (++s.counter != 1) return true;
    s.handle = sharedLibraryHandle;
    return runHooks(s.initHooks);
}

bool moduleExit() {
    ModuleState& s = state();
    if (s.counter <= 0) return false;  // an unmatched exit must not push the count below zero
    if (--s.counter != 0) return true;
    s.handle = nullptr;
    return runHooks(s.terminateHooks);
}

void* moduleHandle() noexcept { return state().handle; }
int moduleEntryCount() noexcept { return state().counter; }

void addModuleInitHook(std::function<bool()> hook, int priority) {
    state().initHooks.push_back({priority, std::move(hook)});
}

void addModuleTerminateHook(std::function<bool()> hook, int priority) {
    state().terminateHooks.push_back({priority, std::move(hook)});
}

}  // namespace Steinberg
