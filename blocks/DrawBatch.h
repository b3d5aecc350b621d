// Collects what a block would draw part by part into a few runs of
// triangles, drawn with one target.draw each: a run shares one texture (or
// none), and consecutive parts that can share a texture share a run. The
// parts keep the order they were added in, so the pixels are the ones the
// part-by-part drawing gives.
//
// Rectangles take their colour from the vertices alone. A font page texture
// keeps an opaque white 2×2 square at its top-left corner, so a rectangle
// whose texture coordinates point into it draws the same with that texture
// bound as with none: it joins the run of the text next to it.
//
// To give the same pixels, the batch re-creates geometry that SFML 2.5
// builds privately and documents nowhere: the text layout of sf::Text (the
// one-unit padding around each glyph quad, blanks, tabs of four blanks, the
// first line at the character size), the fill fan and the outline extrusion
// of sf::Shape, and the opaque white texels of sf::Font's pages. Each place
// says so below. A library that changes any of it shows in the pixel tests
// (DrawBatchTest: texts and rectangles against SFML's own drawing, the
// blocks against their parts drawn one by one, and the font page's white
// square), which must stay.
//
// [main] Like every SFML drawing. clear() keeps the storage, so a frame that
// adds no more than an earlier one allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/Vertex.hpp>

namespace vl {

class DrawBatch {
public:
    // Forgets every part; the storage stays for the next frame.
    void clear() noexcept;

    // The shape's fill (as a fan around the centre of its points) and then
    // its outline (the ring built outward by the outline thickness), both
    // through `parent` times the shape's own transform.
    void addRectangle(const sf::RectangleShape& shape, const sf::Transform& parent);
    // One quad per glyph through `parent` times the text's own transform, in
    // its fill colour, on the font page of its character size. A text with a
    // style, an outline or spacing factors other than 1 is drawn by SFML
    // itself, still in its place in the order.
    void addText(const sf::Text& text, const sf::Transform& parent);

    // One target.draw per run. The parts are already transformed: the
    // transform and the texture of `states` are not used, its blend mode and
    // shader apply to every run.
    void draw(sf::RenderTarget& target, const sf::RenderStates& states) const;

    std::size_t runCount() const noexcept { return runs.size(); }
    std::size_t vertexCount() const noexcept { return vertices.size(); }

private:
    // What a run's vertices may be drawn with.
    enum class Binding {
        AnyFontPage,  // only untextured rectangles so far: no texture, or any font page
        Texture,      // `texture`
        FontPage,     // `texture`, a font page: untextured rectangles may join
        Direct,       // not vertices: `drawable` drawn by SFML through `transform`
    };
    struct Run {
        Binding binding;
        const sf::Texture* texture;
        std::size_t first;
        std::size_t count;
        const sf::Drawable* drawable;
        sf::Transform transform;
    };

    // Makes the last run one that the next vertices with `binding` and
    // `texture` can be appended to, starting a run when none fits.
    void openRun(Binding binding, const sf::Texture* texture);
    void appendTriangle(const sf::Vertex& a, const sf::Vertex& b, const sf::Vertex& c);

    std::vector<sf::Vertex> vertices;
    std::vector<Run> runs;
};

}  // namespace vl
