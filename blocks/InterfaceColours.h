// The fixed colours of the editor's texts and frames; the chord groups'
// colours come from the theme instead.
#pragma once

#include <SFML/Graphics/Color.hpp>

namespace vl {

inline const sf::Color kCyan{0, 255, 255, 255};    // titles, the last chord, the saved chord bar
inline const sf::Color kYellow{255, 255, 0, 255};  // the settings rows
// The editor's background; also the backing of the settings column and the
// saved chords, which a panned grid passes beneath.
inline const sf::Color kBackground{32, 32, 32, 255};

}  // namespace vl
