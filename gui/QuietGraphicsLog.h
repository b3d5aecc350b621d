// Keeps the graphics library's warnings (a GL context that differs from the
// one asked for, say) off the host's standard error while the editor makes
// its GL objects: they speak of the display's driver, to no purpose in a
// host's log. A host that pointed the library's stream at its own standard
// error asked for them, and keeps them.
#pragma once

#include <streambuf>

namespace vl {

// [main] Lives on the UI thread, for as long as the making takes.
class QuietGraphicsLog {
public:
    QuietGraphicsLog() noexcept;
    // Puts the library's stream back as it was.
    ~QuietGraphicsLog();
    QuietGraphicsLog(const QuietGraphicsLog&) = delete;
    QuietGraphicsLog& operator=(const QuietGraphicsLog&) = delete;

private:
    bool quiet = false;
    std::streambuf* saved = nullptr;
};

}  // namespace vl
