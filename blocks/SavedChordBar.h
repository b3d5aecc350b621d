#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
// top-left corner and its length in beats in the bottom-right one. Buttons
// in rows scrolled out of the bar are not shown.
struct SavedChordButton {
    sf::RectangleShape rect;
    sf::Text caption;
    sf::Text length;
    bool shown = true;
};

// [main] The rows of saved chords along the bottom edge of the window,
// oldest at the top left, as many to a row as the width holds. The bar
// grows upwards by a row at a time to at most a share of the window's
// height; the wheel over it scrolls the rows beyond that. The chords live in
// the context's choices; the bar only shows them, rebuilding its buttons
// when the list, the window size or the content scale changes. It is drawn
// and hit-tested in the context's screen view (logical units), so panning
// and zooming the grid leave it in place. A left click plays a button's
// chord as saved, a middle click deletes it. A caption too wide for its
// button is broken between words, else drawn smaller.
//
// The bar is also the progression: over a button the keys [ and ] shorten
// and lengthen its chord by a beat, and , and . move it one place left and
// right. While follow mode plays, the chord that sounds (as the processor
// reports it) is tinted.
// A left press on a button that then leaves the bar, with the button held,
// by more than kDragDistance pixels, asks for a drag of that chord as a
// one-chord MIDI file; a press beside the buttons, or on one with Shift
// held, asks for the whole progression. The view takes the request, which
// writes the file to the drag folder, and runs the drag.
class SavedChordBar : public sf::Transformable, public sf::Drawable {
public:
    static constexpr float kButtonWidth = 75.0f;
    static constexpr float kButtonHeight = 50.0f;
    static constexpr float kButtonStride = 76.0f;    // one unit between neighbours
    static constexpr float kRowAboveBottom = 51.0f;  // top of the lowest row above the window's bottom edge
    static constexpr float kRowStride = 51.0f;       // one unit between rows
    static constexpr float kMostOfTheHeight = 0.4f;  // the bar's rows take at most this share of the height
    static constexpr unsigned kCaptionSize = 14;
    static constexpr unsigned kReadableCaptionSize = 9;  // smaller only for a label no word break fits
    static constexpr unsigned kSmallestCaptionSize = 6;
    static constexpr float kCaptionMargin = 4.0f;  // left free at a caption's right
    static constexpr unsigned kLengthSize = 12;
    static constexpr float kLengthMargin = 3.0f;  // between the length and the button's corner
    static constexpr int kDragDistance = 4;       // pixels a press moves before it drags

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
    // A press of [ ] , or . with the pointer at `pointer`: the length or the
    // place of the chord under it changes (the buttons are rebuilt at once
    // and the one under the pointer keeps the hover). Answers whether the
    // key is one of these and a button lies under the pointer.
    bool handleKey(const sf::RenderTarget& target, sf::Keyboard::Key key, sf::Vector2i pointer);
    // Follows a press that may become a drag: Shift, the pointer's moves
    // and the left release. Consumes nothing: the move that asks for the
    // drag goes on to the grid as any move does.
    void followDragGesture(const sf::RenderTarget& target, const sf::Event& event);
    // A left press at `pixel` beside the buttons: the whole progression
    // drags once the pointer leaves the bar. False without saved chords.
    bool armProgressionDrag(sf::Vector2i pixel);
    // The drag asked for, once: its file written to the drag folder, and
    // its path; empty for none, or when the file cannot be written.
    std::string takeDragFile();

    // Moves the highlight to `button` (one of the bar's own, or null).
    void select(SavedChordButton* button);
    void clearHover();
    // Shows the rows `rows` further down (negative: up), within the rows
    // there are; answers whether the shown rows changed.
    bool scrollRows(int rows);
    // Whether `pixel` lies on the bar's rows, mapped as buttonAt maps.
    bool covers(const sf::RenderTarget& target, sf::Vector2i pixel) const;

    // The height of the shown rows in logical units; 0 without saved chords.
    float height() const noexcept { return static_cast<float>(shownRows) * kRowStride; }
    int rowCount() const noexcept { return rows; }
    int firstShownRow() const noexcept { return firstRow; }

    // The index of the button under `pixel`, mapped through the context's
    // screen view, or -1. Buttons whose chord has since left the list (another
    // editor of the same controller erased it) are no hit until the next update.
    int buttonAt(const sf::RenderTarget& target, sf::Vector2i pixel) const;

    const std::vector<std::unique_ptr<SavedChordButton>>& getButtons() const noexcept { return buttons; }
    const SavedChordButton* getSelected() const noexcept { return selected; }
    // The place of the button tinted as sounding, or -1.
    int soundingIndex() const noexcept { return sounding; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    // Puts every button in its row and column, and shows the rows from `firstRow` on.
    void place();
    sf::Vector2f logicalSize() const noexcept;
    // The fill of a button that has no hover: tinted while its chord sounds.
    void restFill(std::size_t index);
    std::size_t indexOf(const SavedChordButton* button) const noexcept;
    // Follows the chord the processor reports sounding.
    void followSounding();

    // The press that may drag: a chord's index, kWholeProgression, or kNoDrag.
    static constexpr int kNoDrag = -1;
    static constexpr int kWholeProgression = -2;
    int dragFrom = kNoDrag;
    sf::Vector2i dragPress;
    bool shiftHeld = false;
    int dragAsked = kNoDrag;  // what the pointer's leaving the bar asked to drag

    IContext* context;
    std::uint64_t seenRevision = 0;
    sf::Vector2u seenSize{0, 0};
    float seenScale = 1.0f;
    std::size_t seenCount = 0;  // chords shown by the last rebuild
    int perRow = 1;
    int rows = 0;
    int shownRows = 0;
    int firstRow = 0;
    std::vector<std::unique_ptr<SavedChordButton>> buttons;
    SavedChordButton* selected = nullptr;
    int sounding = -1;  // the button tinted as sounding
};

}  // namespace vl
