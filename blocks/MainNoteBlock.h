#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Window/Event.hpp>

#include "DrawBatch.h"
#include "NoteChordBlock.h"
#include "ValueBox.h"

namespace vl {

class IChordObserver;
class EditorContext;

// One degree of the scale grid: a note box naming its pitch class, a ring of
// chord boxes showing one chord group, and two value boxes inside the note
// box choosing the group (layer) and the inversion. Coordinates are local,
// with the note box's top-left corner at (0, 0); the block covers
// (-50, -50)-(150, 100) with the default sizes.
//
// [main] Not copyable or movable: its value boxes' callbacks hold the
// address of its components.
class MainNoteBlock : public sf::Transformable, public sf::Drawable {
public:
    struct UIComponents_t {
        std::vector<std::unique_ptr<NoteChordBlock>> chordBoxes;  // ring order, clockwise from the top left
        sf::RectangleShape noteRect;
        sf::Text noteName;   // flat name
        sf::Text sharpName;  // sharp name of a black key, else empty
        std::unique_ptr<ValueBox> layerBox;
        std::unique_ptr<ValueBox> inversionBox;
        MainNoteBlock* owner = nullptr;
    };

    // Drawing layers for blocks that do not overlap: every block's chord
    // boxes, then every block's inversion buttons, inversion values, layer
    // buttons, layer values, and last the note boxes with their names. Each
    // layer holds one or two font pages, so a whole grid takes a few draw calls.
    static constexpr std::size_t kDrawLayers = 6;
    using DrawLayers = std::array<DrawBatch, kDrawLayers>;

    MainNoteBlock(EditorContext& context, std::uint8_t degreeIndex, IChordObserver* observer);
    ~MainNoteBlock() override;
    MainNoteBlock(const MainNoteBlock&) = delete;
    MainNoteBlock& operator=(const MainNoteBlock&) = delete;

    // Rebuilds the ring of chord boxes, makes the value boxes once, places
    // them and installs their callbacks.
    void applyChildLayout();
    // Outline, names and positions of the note box from the shown group
    // and the chosen transpose; shows the group in the left value box.
    void applyNoteStyle();
    // Shows what the choices hold for this block: its chord group in the
    // ring and the left value box, its inversion in the right one.
    void followChoices();
    // Answers whether the event was consumed. `parent` is the scale block's transform.
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event, const sf::Transform& parent);
    // The chord box under a pixel seen through the camera, or -1.
    int chordBoxAt(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const;
    // Whether the pointer, where its editor last saw it, lies over the block.
    bool containsMouse(const sf::RenderTarget& target, const sf::Transform& parent) const;
    // Adds the chord boxes in ring order, the inversion box, the layer box,
    // the note box and its names, as draw() draws them, through `parent`.
    void appendTo(DrawBatch& batch, const sf::Transform& parent) const;
    // The same parts, each into its layer; within a layer in draw() order.
    void appendLayers(DrawLayers& layers, const sf::Transform& parent) const;
    // What the block draws, outlines and glyph padding included, through `parent`.
    sf::FloatRect drawnBounds(const sf::Transform& parent) const;

    std::uint8_t getDegreeIndex() const noexcept { return degreeIndex; }
    // The block's chosen chord group and inversion (the choices hold them).
    std::uint8_t getLayer() const { return choice().group; }
    std::uint8_t getInversion() const { return choice().inversion; }
    const UIComponents_t& getComponents() const noexcept { return components; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    using LayerTargets = std::array<DrawBatch*, kDrawLayers>;
    // The parts in draw() order, each into the batch of its layer.
    void appendParts(const LayerTargets& to, const sf::Transform& parent) const;
    bool overBlock(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const;
    bool offerToValueBoxes(const sf::RenderTarget& target, const sf::Event& event, const sf::Transform& parent);
    const BlockChoice& choice() const;
    // The chosen group, or 0 should the configuration not have it.
    std::uint8_t chosenGroup() const;
    // Shows group `newLayer` (within range) in the note box and every chord box.
    void showLayer(std::uint8_t newLayer);

    EditorContext* context;
    UIComponents_t components;
    std::uint8_t degreeIndex;
    std::uint8_t shownGroup = 0;  // what the ring shows, which followChoices brings in step
    IChordObserver* observer;
    mutable DrawBatch batch;  // reused by every draw()
};

}  // namespace vl
