#include "LocalInputMethod.h"

#include <cstdlib>
#include <string_view>

#include <X11/Xlib.h>

namespace vl {

LocalInputMethod::LocalInputMethod() noexcept {
    try {
        const char* current = XSetLocaleModifiers(nullptr);
        if (current == nullptr) return;
        saved = current;  // Xlib's string, freed by the next change
        // Refused only when XMODIFIERS is malformed: then nothing changed.
        if (XSetLocaleModifiers("@im=none") == nullptr) saved.reset();
    } catch (...) {
        saved.reset();
    }
}

LocalInputMethod::~LocalInputMethod() {
    if (!saved) return;
    try {
        // Xlib appends XMODIFIERS to what it is given: it gets back what the
        // process gave it, and the same string results.
        std::string_view given = *saved;
        const char* user = std::getenv("XMODIFIERS");
        if (user != nullptr && *user != '\0' && given.ends_with(user))
            given.remove_suffix(std::string_view(user).size());
        XSetLocaleModifiers(std::string(given).c_str());
    } catch (...) {
    }
}

}  // namespace vl
