/*
 * Makes, fills and measures the blocks' SFML texts. Decoding turns UTF-8 into code points and
 * replaces malformed bytes instead of failing. Screen sizing pairs a character size in pixels with
 * a scale that undoes it; shrinking then lowers only the character size and measures through that
 * scale, so it belongs after the sizing, which would overwrite its result.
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
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned lead = byte(i);
        // The length of the sequence, its lead byte's bits and the least code point it may hold.
        std::size_t length = 1;
        sf::Uint32 code = lead;
        sf::Uint32 least = 0;
        if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            code = lead & 0x07u;
            least = 0x10000;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0x80) {
            length = 0;  // a continuation byte or no lead at all
        }
        // Tested before the loop reads ahead, so a sequence cut off by the end of the text is not
        // read past it.
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (byte(i + k) & 0xC0u) == 0x80u;
            code = (code << 6) | (byte(i + k) & 0x3Fu);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode: C0 80 decodes to 0, below
        // 0x80, and ends as two marks.
        whole = whole && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (whole) {
            out += code;
            i += length;
        } else {
            out += static_cast<sf::Uint32>('?');  // one mark a byte that begins no character
            // Skipping a single byte lets a valid character right after a broken lead still be
            // decoded.
            ++i;
        }
    }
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
    // At least 1, as the scale divides by it. Size 15 at 1.5 gives 22.5, rounded to 23 and drawn
    // at 15/23.
    const float pixels = std::max(1.0f, std::round(static_cast<float>(size) * scale));
    text.setCharacterSize(static_cast<unsigned>(pixels));
    text.setScale(static_cast<float>(size) / pixels, static_cast<float>(size) / pixels);
}

void shrinkToWidth(sf::Text& text, float width, unsigned smallest) {
    const float factor = text.getScale().x;
    const auto reach = [&] {
        // Local bounds leave out the text's scale, hence the factor.
        const sf::FloatRect ink = text.getLocalBounds();
        return (ink.left + ink.width) * factor;
    };
    while (text.getCharacterSize() > smallest && reach() > width) text.setCharacterSize(text.getCharacterSize() - 1);
}

}  // namespace vl
