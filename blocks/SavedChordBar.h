#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

namespace vl {

class IContext;

// One saved chord on the bar: a framed box with the chord's label in its
// top-left corner.
struct SavedChordButton {
    sf::RectangleShape rect;
    sf::Text caption;
};

// [main] The row of saved chords along the bottom edge of the window. The
// chords live in the context's choices; the bar only shows them, rebuilding
// its buttons when the list or the window size changes. It is drawn and
// hit-tested in the context's screen view, so panning and zooming the grid
// leave it in place. A left click plays a button's chord as saved, a middle
// click deletes it.
class SavedChordBar : public sf::Transformable, public sf::Drawable {
public:
    static constexpr float kButtonWidth = 75.0f;
    static constexpr float kButtonHeight = 50.0f;
    static constexpr float kButtonStride = 76.0f;    // one unit between neighbours
    static constexpr float kRowAboveBottom = 51.0f;  // top of the row above the window's bottom edge
    static constexpr unsigned kCaptionSize = 14;

    explicit SavedChordBar(IContext& context);
    // `selected` points into the buttons, and the scene keeps the bar's address.
    SavedChordBar(const SavedChordBar&) = delete;
    SavedChordBar& operator=(const SavedChordBar&) = delete;

    // Once per frame, before drawing: rebuilds when the saved chords' revision or
    // the target's size differs from what the buttons were built for.
    void update(const sf::RenderTarget& target);
    // Recreates one button per saved chord, oldest at the left; drops the highlight.
    void rebuild();
    // Mouse moves over a button highlight it; left presses play, middle
    // presses delete. Answers whether the event was consumed.
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event);
    // Moves the highlight to `button` (one of the bar's own, or null).
    void select(SavedChordButton* button);
    void clearHover();

    // The index of the button under `pixel`, mapped through the context's
    // screen view, or -1. Buttons whose chord has since left the list (another
    // editor of the same controller erased it) are no hit until the next update.
    int buttonAt(const sf::RenderTarget& target, sf::Vector2i pixel) const;

    const std::vector<std::unique_ptr<SavedChordButton>>& getButtons() const noexcept { return buttons; }
    const SavedChordButton* getSelected() const noexcept { return selected; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    IContext* context;
    std::uint64_t seenRevision = 0;
    sf::Vector2u seenSize{0, 0};
    std::vector<std::unique_ptr<SavedChordButton>> buttons;
    SavedChordButton* selected = nullptr;
};

}  // namespace vl
