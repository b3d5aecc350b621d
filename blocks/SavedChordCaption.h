// The caption of a saved chord on the bar, laid out for its button.
#pragma once

#include <string>
#include <string_view>

#include <SFML/Graphics/Text.hpp>

namespace vl {

// A saved chord's label on one line. The line feeds it took from its chord
// box were made for the box's width: one before a digit or before the
// lowercase rest of a word ("quar\ntal") joins the two, any other stands
// for a space between words ("Min9\nUpper\nV").
std::string oneLineLabel(std::string_view label);

// [main] Sets `caption`'s string and size so that it fits `width` × `height`
// from its origin: one line at `size` where it fits; else broken between
// words at the largest size down to `readable` where that fits; else one
// line at the largest such size. A label that fits none of these is broken
// anywhere and drawn smaller still, down to `smallest`. Sizes are logical,
// sharp at `contentScale`.
void layOutCaption(sf::Text& caption, std::string_view label, float width, float height, unsigned size,
                   unsigned readable, unsigned smallest, float contentScale);

}  // namespace vl
