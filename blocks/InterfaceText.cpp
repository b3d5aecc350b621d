/*
 * Creates, fills and measures texts in the interface font, so that blocks can place them by
 * advance width and fit them to a given width or pixel density.
 */
#include "InterfaceText.h"

#include <algorithm>
#include <cmath>

#include <SFML/Graphics/Font.hpp>

#include "InterfaceFont.h"

namespace vl {

sf::Text makeInterfaceText() { return sf::Text(sf::String(), interfaceFont(), 30); }

sf::String toSfString(std::string_view text) {
    sf::String out;
    // Goes through unsigned char, as a negative char would otherwise widen to a huge code point.
    for (char c : text) out += static_cast<sf::Uint32>(static_cast<unsigned char>(c));
    return out;
}

float advanceWidth(const sf::Text& text) {
    const sf::Font* font = text.getFont();
    if (font == nullptr) return 0.0f;
    const sf::String& s = text.getString();
    const unsigned size = text.getCharacterSize();
    float width = 0.0f;
    sf::Uint32 previous = 0;
    for (std::size_t i = 0; i < s.getSize(); ++i) {
        const sf::Uint32 c = s[i];
        if (i > 0) width += font->getKerning(previous, c, size);
        width += font->getGlyph(c, size, false).advance;
        previous = c;
    }
    return width;
}

void setScreenTextSize(sf::Text& text, unsigned size, float contentScale) {
    const float scale = contentScale > 0.0f ? contentScale : 1.0f;
    // Size 15 at scale 1.5 gives 22.5, rounded to 23 pixels, then drawn at 15/23; the floor of 1
    // keeps the division valid.
    const float pixels = std::max(1.0f, std::round(static_cast<float>(size) * scale));
    text.setCharacterSize(static_cast<unsigned>(pixels));
    text.setScale(static_cast<float>(size) / pixels, static_cast<float>(size) / pixels);
}

void shrinkToWidth(sf::Text& text, float width, unsigned smallest) {
    // Read once, since the loop changes the character size and leaves the scale alone.
    const float factor = text.getScale().x;
    const auto reach = [&] {
        const sf::FloatRect ink = text.getLocalBounds();
        return (ink.left + ink.width) * factor;
    };
    while (text.getCharacterSize() > smallest && reach() > width) text.setCharacterSize(text.getCharacterSize() - 1);
}

}  // namespace vl
