// In the address-sanitizer build, keeps the OpenGL driver that the editor
// loaded mapped until the process ends.
//
// Mesa's DRI driver allocates one-time state on first use and is unloaded
// with the editor's last display connection, before the leak checker runs
// at exit; that state then looks leaked, from a module that no longer has
// a name. Another reference to the driver keeps its globals, and so what
// they point to, in view. Other builds leave the driver alone.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace vl::host {

// [main] Call once the editor has its OpenGL context; later calls do nothing.
inline void pinGlDriverForLeakCheck() noexcept {
#if defined(__SANITIZE_ADDRESS__)
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    // RTLD_NOLOAD only takes a reference to a driver already loaded; the
    // handle is never closed.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            const std::size_t length = name != nullptr ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0) dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace vl::host
