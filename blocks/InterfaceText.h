// The blocks' texts: made in the interface font, filled from UTF-8, measured
// by their glyph advances.
#pragma once

#include <string_view>

#include <SFML/Graphics/Text.hpp>
#include <SFML/System/String.hpp>

namespace vl {

// A text in the interface font with character size 30 and no string, as
// every block creates them before styling.
sf::Text makeInterfaceText();
// The characters of the UTF-8 `text` (chord names, labels); a byte that
// begins no character becomes '?'.
sf::String toSfString(std::string_view text);
// Sum of the glyph advances of the text's string at its character size, with
// the font's kerning between neighbours.
float advanceWidth(const sf::Text& text);
// A text drawn in the screen view at `size` logical units, sharp at
// `contentScale` pixels per unit: its glyphs are made at the pixel size and
// drawn scaled back.
void setScreenTextSize(sf::Text& text, unsigned size, float contentScale);
// Makes the text's character size smaller, a step at a time down to
// `smallest`, until every line of it ends at most `width` right of the
// text's origin (drawn, with the text's scale). Never larger than it was.
void shrinkToWidth(sf::Text& text, float width, unsigned smallest);

}  // namespace vl
