// Xlib's own input method for the windows SFML makes, whatever input-method
// server the user runs.
#pragma once

#include <optional>
#include <string>

namespace vl {

// [main] While it lives, an input method Xlib opens in this process is its
// local one ("@im=none"), which asks no other client: not the input-method
// server the user's XMODIFIERS names, which could never answer while the
// editor holds the X server (Xlib would wait for it for ever). The editor
// reads keys, not composed text, and a local input method is closed without
// a request either. Ends with the process's locale modifiers as they were.
// Modifiers the process never set stay unset: Xlib then opens its local
// input method anyway.
class LocalInputMethod {
public:
    LocalInputMethod() noexcept;
    ~LocalInputMethod();
    LocalInputMethod(const LocalInputMethod&) = delete;
    LocalInputMethod& operator=(const LocalInputMethod&) = delete;

private:
    std::optional<std::string> saved;  // none: nothing changed
};

}  // namespace vl
