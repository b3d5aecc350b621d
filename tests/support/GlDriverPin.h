// Keeps the process's OpenGL driver mapped until exit.
//
// Mesa's DRI driver allocates its one-time state on first use and unloads
// with the last display connection, before the leak checker of the
// sanitizer build runs; the state then looks leaked, from a module that no
// longer has a name. Holding one more reference to the driver keeps its
// globals, and so what they point to, in view. Call it after the first GL
// context exists; calling it again does nothing more.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace vl::test {

inline void pinGlDriver() {
    static bool pinned = false;
    if (pinned) return;
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const char* name = info->dlpi_name;
            const std::size_t length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            }
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD only takes a reference to what is already loaded; the
    // handle is never closed.
    for (const std::string& driver : drivers) pinned |= dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
}

}  // namespace vl::test
