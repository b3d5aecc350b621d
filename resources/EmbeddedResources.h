// The documents and the font compiled into the module. Each is a byte range
// with its exact length; no terminating zero byte follows it.
#pragma once

#include <array>
#include <cstddef>

namespace vl::resources {

struct Resource {
    const unsigned char* bytes;
    std::size_t size;

    const char* text() const noexcept { return reinterpret_cast<const char*>(bytes); }
};

extern const Resource chordLibraryDocument;
extern const Resource themeDocument;
extern const Resource majorScaleDocument;
extern const Resource naturalMinorScaleDocument;
extern const Resource harmonicMinorScaleDocument;
extern const Resource melodicMinorScaleDocument;
// A TrueType font from the system's font packages, taken at build time.
extern const Resource interfaceFont;

}  // namespace vl::resources
