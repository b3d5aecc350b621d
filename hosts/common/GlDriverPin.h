// Keeps the process's OpenGL driver mapped until the process ends.
//
// Mesa's DRI driver allocates one-time state on first use and is unloaded
// with the last display connection that used it, before the leak checker
// of the sanitizer build runs at exit; that state then looks leaked, from a
// module that no longer has a name. One more reference to the driver keeps
// its globals, and so what they point to, in view.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace vl::host {

// [main] Call once a GL context exists. Until a driver has been found,
// each call looks again; after that, calls do nothing. The reference taken
// (RTLD_NOLOAD: only to a driver already loaded) is never given back.
inline bool pinGlDriver() noexcept {
    static bool pinned = false;
    if (pinned) return true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const char* name = info->dlpi_name;
            const std::size_t length = name != nullptr ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0 &&
                dlopen(name, RTLD_NOW | RTLD_NOLOAD) != nullptr)
                *static_cast<bool*>(found) = true;
            return 0;
        },
        &pinned);
    return pinned;
}

}  // namespace vl::host
