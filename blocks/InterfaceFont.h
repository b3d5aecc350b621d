#pragma once

#include <SFML/Graphics/Font.hpp>

namespace vl {

// [main] The one font of every editor text, loaded from the compiled-in
// TrueType bytes on first use and shared process-wide.
const sf::Font& interfaceFont();

}  // namespace vl
