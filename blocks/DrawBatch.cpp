#include "DrawBatch.h"

#include <algorithm>
#include <cmath>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Glyph.hpp>

namespace vl {
namespace {

// Inside the white square every font page keeps at its top-left corner: the
// four texels around it are opaque white, so even a smoothed lookup gives 1.
// SFML 2.5's sf::Font makes its pages so, for its own underlines; nothing
// promises it (pinned by the test FontPage.KeepsAnOpaqueWhiteSquareAtItsTopLeftCorner).
const sf::Vector2f kWhiteTexel(1.0f, 1.0f);

float dot(sf::Vector2f a, sf::Vector2f b) { return a.x * b.x + a.y * b.y; }

// The unit normal of segment p1-p2, or zero for a point.
sf::Vector2f segmentNormal(sf::Vector2f p1, sf::Vector2f p2) {
    sf::Vector2f normal(p1.y - p2.y, p2.x - p1.x);
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    if (length != 0.0f) normal /= length;
    return normal;
}

}  // namespace

void DrawBatch::clear() noexcept {
    vertices.clear();
    runs.clear();
}

void DrawBatch::openRun(Binding binding, const sf::Texture* texture) {
    if (!runs.empty() && binding != Binding::Direct) {
        Run& last = runs.back();
        if (binding == Binding::AnyFontPage) {
            if (last.binding == Binding::AnyFontPage || last.binding == Binding::FontPage) return;
        } else if ((last.binding == Binding::Texture || last.binding == Binding::FontPage) && last.texture == texture) {
            if (binding == Binding::FontPage) last.binding = Binding::FontPage;
            return;
        } else if (last.binding == Binding::AnyFontPage && binding == Binding::FontPage) {
            last.binding = Binding::FontPage;
            last.texture = texture;
            return;
        }
    }
    runs.push_back(Run{binding, texture, vertices.size(), 0, nullptr, sf::Transform()});
}

void DrawBatch::appendTriangle(const sf::Vertex& a, const sf::Vertex& b, const sf::Vertex& c) {
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    runs.back().count += 3;
}

void DrawBatch::addRectangle(const sf::RectangleShape& shape, const sf::Transform& parent) {
    const sf::Transform m = parent * shape.getTransform();
    constexpr std::size_t kPoints = 4;
    sf::Vector2f p[kPoints];
    for (std::size_t i = 0; i < kPoints; ++i) p[i] = shape.getPoint(i);

    float left = p[0].x, top = p[0].y, right = p[0].x, bottom = p[0].y;
    for (const sf::Vector2f& q : p) {
        left = std::min(left, q.x);
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    const sf::FloatRect inside(left, top, right - left, bottom - top);
    const sf::Vector2f centre(inside.left + inside.width / 2, inside.top + inside.height / 2);

    // The fill: for a textured shape a fan from the centre over the points
    // and back to the first, with texture coordinates by the point's place in
    // the bounds, as SFML 2.5's sf::Shape builds it.
    const sf::Texture* texture = shape.getTexture();
    const sf::IntRect textureRect = shape.getTextureRect();
    auto fillVertex = [&](sf::Vector2f q) {
        sf::Vector2f uv = kWhiteTexel;
        if (texture != nullptr) {
            const float xratio = inside.width > 0 ? (q.x - inside.left) / inside.width : 0;
            const float yratio = inside.height > 0 ? (q.y - inside.top) / inside.height : 0;
            uv = sf::Vector2f(textureRect.left + textureRect.width * xratio,
                              textureRect.top + textureRect.height * yratio);
        }
        return sf::Vertex(m.transformPoint(q), shape.getFillColor(), uv);
    };
    openRun(texture != nullptr ? Binding::Texture : Binding::AnyFontPage, texture);
    if (texture != nullptr) {
        const sf::Vertex hub = fillVertex(centre);
        for (std::size_t i = 0; i < kPoints; ++i)
            appendTriangle(hub, fillVertex(p[i]), fillVertex(p[(i + 1) % kPoints]));
    } else if (shape.getFillColor().a != 0) {
        // One colour over a rectangle: two triangles cover exactly the
        // pixels of the fan, and a fill with no alpha leaves every pixel as
        // it was under alpha blending, so it is not drawn at all.
        appendTriangle(fillVertex(p[0]), fillVertex(p[1]), fillVertex(p[2]));
        appendTriangle(fillVertex(p[0]), fillVertex(p[2]), fillVertex(p[3]));
    }

    const float thickness = shape.getOutlineThickness();
    if (thickness == 0.0f) return;

    // The outline: each point and the point pushed out along the mean of the
    // normals of its two sides, as a strip that closes on the first pair;
    // SFML 2.5's sf::Shape extrudes its outline so (normals turned away from
    // the centre, divided by 1 + their dot product).
    sf::Vector2f ring[2 * kPoints];
    for (std::size_t i = 0; i < kPoints; ++i) {
        const sf::Vector2f p0 = p[(i + kPoints - 1) % kPoints];
        const sf::Vector2f p1 = p[i];
        const sf::Vector2f p2 = p[(i + 1) % kPoints];
        sf::Vector2f n1 = segmentNormal(p0, p1);
        sf::Vector2f n2 = segmentNormal(p1, p2);
        if (dot(n1, centre - p1) > 0) n1 = -n1;
        if (dot(n2, centre - p1) > 0) n2 = -n2;
        const float factor = 1.0f + dot(n1, n2);
        const sf::Vector2f normal = (n1 + n2) / factor;
        ring[2 * i] = m.transformPoint(p1);
        ring[2 * i + 1] = m.transformPoint(p1 + normal * thickness);
    }
    openRun(Binding::AnyFontPage, nullptr);
    const sf::Color colour = shape.getOutlineColor();
    auto at = [&](std::size_t k) { return sf::Vertex(ring[k % (2 * kPoints)], colour, kWhiteTexel); };
    for (std::size_t k = 0; k < 2 * kPoints; ++k) appendTriangle(at(k), at(k + 1), at(k + 2));
}

void DrawBatch::addText(const sf::Text& text, const sf::Transform& parent) {
    const sf::Font* font = text.getFont();
    if (font == nullptr) return;
    if (text.getStyle() != sf::Text::Regular || text.getOutlineThickness() != 0.0f || text.getLetterSpacing() != 1.0f ||
        text.getLineSpacing() != 1.0f) {
        openRun(Binding::Direct, nullptr);
        runs.back().drawable = &text;
        runs.back().transform = parent;
        return;
    }
    const sf::String& string = text.getString();
    if (string.isEmpty()) return;

    const unsigned size = text.getCharacterSize();
    const sf::Transform m = parent * text.getTransform();
    const sf::Color colour = text.getFillColor();
    const sf::Texture& page = font->getTexture(size);
    bool opened = false;  // a text of blanks only adds no run

    // SFML 2.5's sf::Text layout: a blank is the space's advance, a tab
    // four of them, a line feed goes down by the line spacing, and the first
    // line's baseline lies at the character size.
    const float whitespaceWidth = font->getGlyph(U' ', size, false).advance;
    const float lineSpacing = font->getLineSpacing(size);
    float x = 0.0f;
    float y = static_cast<float>(size);
    sf::Uint32 previous = 0;
    for (std::size_t i = 0; i < string.getSize(); ++i) {
        const sf::Uint32 c = string[i];
        if (c == U'\r') continue;
        x += font->getKerning(previous, c, size);
        previous = c;
        if (c == U' ') {
            x += whitespaceWidth;
            continue;
        }
        if (c == U'\t') {
            x += whitespaceWidth * 4;
            continue;
        }
        if (c == U'\n') {
            y += lineSpacing;
            x = 0.0f;
            continue;
        }
        const sf::Glyph& glyph = font->getGlyph(c, size, false);
        if (!opened) {
            openRun(Binding::FontPage, &page);
            opened = true;
        }
        // sf::Text pads each glyph quad by one unit (and its texture
        // rectangle by one texel) on every side.
        constexpr float padding = 1.0f;
        const float left = glyph.bounds.left - padding;
        const float top = glyph.bounds.top - padding;
        const float right = glyph.bounds.left + glyph.bounds.width + padding;
        const float bottom = glyph.bounds.top + glyph.bounds.height + padding;
        const float u1 = static_cast<float>(glyph.textureRect.left) - padding;
        const float v1 = static_cast<float>(glyph.textureRect.top) - padding;
        const float u2 = static_cast<float>(glyph.textureRect.left + glyph.textureRect.width) + padding;
        const float v2 = static_cast<float>(glyph.textureRect.top + glyph.textureRect.height) + padding;
        const sf::Vertex topLeft(m.transformPoint(x + left, y + top), colour, {u1, v1});
        const sf::Vertex topRight(m.transformPoint(x + right, y + top), colour, {u2, v1});
        const sf::Vertex bottomLeft(m.transformPoint(x + left, y + bottom), colour, {u1, v2});
        const sf::Vertex bottomRight(m.transformPoint(x + right, y + bottom), colour, {u2, v2});
        appendTriangle(topLeft, topRight, bottomLeft);
        appendTriangle(bottomLeft, topRight, bottomRight);
        x += glyph.advance;
    }
}

void DrawBatch::draw(sf::RenderTarget& target, const sf::RenderStates& states) const {
    for (const Run& run : runs) {
        if (run.binding == Binding::Direct) {
            sf::RenderStates direct(states.blendMode, run.transform, nullptr, states.shader);
            target.draw(*run.drawable, direct);
            continue;
        }
        if (run.count == 0) continue;
        const sf::Texture* texture = run.binding == Binding::AnyFontPage ? nullptr : run.texture;
        const sf::RenderStates batched(states.blendMode, sf::Transform::Identity, texture, states.shader);
        target.draw(&vertices[run.first], run.count, sf::Triangles, batched);
    }
}

}  // namespace vl
