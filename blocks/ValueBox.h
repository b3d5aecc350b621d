#pragma once

#include <cstdint>
#include <functional>

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Window/Event.hpp>

#include "DrawBatch.h"
#include "EditorContext.h"
#include "IHoverable.h"

namespace vl {

// A small integer spinner inside a note box: an up and a down button and the
// value beside them. It knows nothing of what the value means: every change
// goes to `onChange`, which may correct it with setValue.
//
// [main] Not copyable or movable: its owner's callbacks hold its address,
// and its editor's hovered element may be its components.
class ValueBox : public sf::Transformable, public sf::Drawable {
public:
    using ChangeCallback = std::function<void(ValueBox&, std::int32_t)>;

    struct UIComponents_t : IHoverable {
        sf::Text upArrow;
        sf::Text downArrow;
        sf::Text valueText;
        sf::RectangleShape upButton;
        sf::RectangleShape downButton;
        std::int32_t hoveredPart = 2;  // 0 up button, 1 down button, 2 neither
        ValueBox* owner = nullptr;

        // Highlights the hovered button when on; plain fills when off.
        void setHovered(bool on) override;
    };

    ValueBox(EditorContext& context, std::uint8_t layer, bool mirrored);
    ~ValueBox() override;
    ValueBox(const ValueBox&) = delete;
    ValueBox& operator=(const ValueBox&) = delete;

    // Sizes, strings, colours and positions; runs once, at construction.
    void applyLayout();
    // Stores the value and shows it; calls no callback and keeps the text's origin.
    void setValue(std::int32_t newValue);
    std::int32_t getValue() const noexcept { return value; }
    // Called with every value a press proposes; it may correct it with setValue.
    void setOnChange(ChangeCallback callback) { onChange = std::move(callback); }
    std::uint8_t getLayer() const noexcept { return layer; }
    bool isMirrored() const noexcept { return mirrored; }
    const UIComponents_t& getComponents() const noexcept { return components; }
    // A press on a button changes the value (reported as not consumed); a
    // move over a button takes the hover (consumed).
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event, const sf::Transform& parent);
    // 0 up button, 1 down button, 2 neither, for a pixel seen through the camera.
    int partAt(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const;
    void setHovered(bool on) { components.setHovered(on); }
    // Adds the buttons, the arrows and the value, as draw() draws them, through `parent`.
    void appendTo(DrawBatch& batch, const sf::Transform& parent) const;
    // The two halves of appendTo: buttons and arrows, then the value.
    void appendButtons(DrawBatch& batch, const sf::Transform& parent) const;
    void appendValue(DrawBatch& batch, const sf::Transform& parent) const;
    // What the box draws, outlines and glyph padding included, through `parent`.
    sf::FloatRect drawnBounds(const sf::Transform& parent) const;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    EditorContext* context;
    std::uint8_t layer;  // the chord group whose style colours the box; fixed
    std::int32_t value = 0;
    bool mirrored;  // value text left of the box's origin instead of right of the buttons
    UIComponents_t components;
    ChangeCallback onChange;
    mutable DrawBatch batch;  // reused by every draw()
};

}  // namespace vl
