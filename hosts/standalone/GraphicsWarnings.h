// Keeps the graphics library's warnings off standard error while it lives:
// an OpenGL context that differs from the one asked for, vertical sync the
// driver does not offer. They speak of the display's driver, to no purpose
// for someone playing chords; --verbose shows them, also the plug-in's.
#pragma once

#include <streambuf>

namespace vl::host {

class GraphicsWarnings {
public:
    // [main] `shown`: they go to this program's standard error.
    explicit GraphicsWarnings(bool shown);
    // [main] Puts the library's stream back.
    ~GraphicsWarnings();
    GraphicsWarnings(const GraphicsWarnings&) = delete;
    GraphicsWarnings& operator=(const GraphicsWarnings&) = delete;

private:
    std::streambuf* saved;
};

}  // namespace vl::host
