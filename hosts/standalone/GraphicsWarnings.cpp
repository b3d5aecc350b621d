#include "GraphicsWarnings.h"

#include <SFML/System/Err.hpp>

namespace vl::host {

// The plug-in reaches the library through the same shared library as this
// program, so its warnings go to this one stream.
GraphicsWarnings::GraphicsWarnings(bool shown) : quiet(!shown) {
    if (quiet) saved = sf::err().rdbuf(nullptr);
}

GraphicsWarnings::~GraphicsWarnings() {
    if (quiet) sf::err().rdbuf(saved);
}

}  // namespace vl::host
