/*
 * Builds and measures the blocks' texts, reads pointer positions out of mouse events and looks up
 * chord group styles. The helpers keep no state of their own; fonts and styles are returned or
 * used by reference from their owners.
 */
#include "BlockText.h"

#include <SFML/Graphics/Font.hpp>

#include "controller/IContext.h"
#include "gui/InterfaceFont.h"

namespace vl {

sf::Text makeInterfaceText() { return sf::Text(sf::String(), interfaceFont(), 30); }

sf::String toSfString(std::string_view text) {
    sf::String out;
    // Through unsigned char first: where char is signed, the byte 0xE9 would otherwise widen to
    // 0xFFFFFFE9.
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
        // Kerning belongs to a pair, so the first character adds none: two characters add two
        // advances and one kerning.
        if (i > 0) width += font->getKerning(previous, c, size);
        width += font->getGlyph(c, size, false).advance;
        previous = c;
    }
    return width;
}

bool pointerPosition(const sf::Event& event, sf::Vector2i& pixel) noexcept {
    switch (event.type) {
        case sf::Event::MouseMoved:
            pixel = {event.mouseMove.x, event.mouseMove.y};
            return true;
        case sf::Event::MouseButtonPressed:
        case sf::Event::MouseButtonReleased:
            pixel = {event.mouseButton.x, event.mouseButton.y};
            return true;
        case sf::Event::MouseWheelScrolled:
            pixel = {event.mouseWheelScroll.x, event.mouseWheelScroll.y};
            return true;
        default:
            // `pixel` keeps its old value here, so callers must check the result before using it.
            return false;
    }
}

const GroupStyle& groupStyle(IContext& context, std::size_t layer) {
    const ConfigData& config = context.getConfig();
    // The layer gives a group name and the name gives the style, so each group needs an entry
    // under its exact name.
    return config.groupStyles.at(config.chordGroups.at(layer).name);
}

}  // namespace vl
