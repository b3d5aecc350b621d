#include "GraphicsWarnings.h"

#include <iostream>

#include <SFML/System/Err.hpp>

namespace vl::host {

// The plug-in reaches the library through the same shared library as this
// program, so its warnings go to this one stream. Pointed at this program's
// own standard error, they are ones the plug-in does not keep to itself.
GraphicsWarnings::GraphicsWarnings(bool shown) : saved(sf::err().rdbuf(shown ? std::cerr.rdbuf() : nullptr)) {}

GraphicsWarnings::~GraphicsWarnings() { sf::err().rdbuf(saved); }

}  // namespace vl::host
