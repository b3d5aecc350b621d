// The fixed colours of the editor's texts and frames; the chord groups'
// colours come from the theme instead.
#pragma once

#include <SFML/Graphics/Color.hpp>

namespace vl {

inline const sf::Color kCyan{0, 255, 255, 255};    // titles, the last chord, the saved chord bar
inline const sf::Color kYellow{255, 255, 0, 255};  // the settings rows

}  // namespace vl
