#include "InterfaceText.h"

#include <SFML/Graphics/Font.hpp>

#include "InterfaceFont.h"

namespace vl {

sf::Text makeInterfaceText() { return sf::Text(sf::String(), interfaceFont(), 30); }

sf::String toSfString(std::string_view text) {
    sf::String out;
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

}  // namespace vl
