// Keeps the graphics library's warnings off standard error while it lives:
// an OpenGL context that differs from the one asked for, vertical sync the
// driver does not offer. They speak of the display's driver, to no purpose
// for someone playing chords; --verbose shows them.
#pragma once

#include <streambuf>

namespace vl::host {

class GraphicsWarnings {
public:
    // [main] `shown`: leaves them as they are.
    explicit GraphicsWarnings(bool shown);
    // [main] Puts the library's stream back.
    ~GraphicsWarnings();
    GraphicsWarnings(const GraphicsWarnings&) = delete;
    GraphicsWarnings& operator=(const GraphicsWarnings&) = delete;

private:
    bool quiet;
    std::streambuf* saved = nullptr;
};

}  // namespace vl::host
