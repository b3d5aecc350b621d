#pragma once

#include <cstdint>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>

#include "DrawBatch.h"
#include "EditorContext.h"
#include "IHoverable.h"
#include "config/ChordStackEntry.h"

namespace vl {

class IChordObserver;

// One square of the ring around a note box: the label of one entry of the
// shown chord group's stack, in the group's colours. It takes no events: its
// note block finds it under the mouse and plays or saves it.
//
// [main] Not copyable or movable: its editor's hovered element may be its
// components.
class NoteChordBlock : public sf::Drawable, public sf::Transformable {
public:
    struct UIComponents_t : IHoverable {
        sf::RectangleShape boxRect;
        sf::Text labelText;
        NoteChordBlock* owner = nullptr;

        // The highlight colour of the current group while on.
        void setHovered(bool on) override;
    };

    NoteChordBlock(EditorContext& context, std::uint8_t boxIndex, std::uint8_t layer);
    ~NoteChordBlock() override;
    NoteChordBlock(const NoteChordBlock&) = delete;
    NoteChordBlock& operator=(const NoteChordBlock&) = delete;

    // Size, colours and label from the current layer and box index.
    void applyStyle();
    // Shows entry `boxIndex` of chord group `group` (within range) instead.
    void showGroup(std::uint8_t group);
    // The hover hand-over to this box in its editor.
    void takeHover() { context->takeHover(components); }
    // Entry `boxIndex` of the stack of chord group `layer`.
    const ChordStackEntry& stackEntry() const;
    void setHovered(bool on) { components.setHovered(on); }

    // Builds the chord on the note block's degree and inversion, sends it
    // (when a messenger is connected) and tells the observer.
    void playChordBox(std::uint8_t degreeIndex, std::uint8_t inversion, IChordObserver* observer);
    // Builds the chord the same way and adds it to the saved chords, labelled
    // with note name, entry label and inversion ("Cmaj:2"). Sends nothing.
    void saveChordBox(std::uint8_t degreeIndex, std::uint8_t inversion);
    // Adds the box and then its label, as draw() draws them, through `parent`.
    void appendTo(DrawBatch& batch, const sf::Transform& parent) const;
    // What the box draws, outline and glyph padding included, through `parent`.
    sf::FloatRect drawnBounds(const sf::Transform& parent) const;

    std::uint8_t getBoxIndex() const noexcept { return boxIndex; }
    std::uint8_t getLayer() const noexcept { return layer; }
    const UIComponents_t& getComponents() const noexcept { return components; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    EditorContext* context;
    std::uint8_t boxIndex;
    std::uint8_t layer;
    UIComponents_t components;
    mutable DrawBatch batch;  // reused by every draw()
};

}  // namespace vl
