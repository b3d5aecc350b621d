// Small helpers shared by the blocks' texts.
#pragma once

#include <algorithm>
#include <string_view>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/String.hpp>
#include <SFML/Window/Event.hpp>

#include "config/GroupStyle.h"

namespace vl {

class IContext;

// A text in the interface font with character size 30 and no string, as
// every block creates them before styling.
sf::Text makeInterfaceText();
// The bytes of `text` as characters one by one (the compiled-in texts are ASCII).
sf::String toSfString(std::string_view text);
// Sum of the glyph advances of the text's string at its character size, with
// the font's kerning between neighbours.
float advanceWidth(const sf::Text& text);
// A text drawn in the screen view at `size` logical units, sharp at
// `contentScale` pixels per unit: its glyphs are made at the pixel size and
// drawn scaled back.
void setScreenTextSize(sf::Text& text, unsigned size, float contentScale);
// Makes the text's character size smaller, a step at a time down to
// `smallest`, until every line of it is at most `width` wide (drawn, with
// the text's scale). Never larger than it was.
void shrinkToWidth(sf::Text& text, float width, unsigned smallest);
// The style of chord group `layer` of the active scale.
const GroupStyle& groupStyle(IContext& context, std::size_t layer);
// The smallest rectangle holding both.
inline sf::FloatRect unite(const sf::FloatRect& a, const sf::FloatRect& b) noexcept {
    const float left = std::min(a.left, b.left);
    const float top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}
// The pixel position a mouse event carries; false for other events.
bool pointerPosition(const sf::Event& event, sf::Vector2i& pixel) noexcept;
// Bounds test with left and top inclusive, right and bottom exclusive.
inline bool containsPoint(const sf::FloatRect& r, sf::Vector2f p) noexcept {
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

}  // namespace vl
