/*
 * Runs a small spinner: it lays out two buttons and a number, finds which button a pixel hits, and
 * turns presses and moves into value changes and highlights. A press goes from partAt to the
 * stored value, then to the callback, then to the text. A move stores the part under the pointer
 * in hoveredPart before the hover is taken, because the highlight is chosen from that field.
 * Drawing goes through a batch, so an owner can collect the box's shapes with others instead of
 * drawing it alone.
 */
#include "ValueBox.h"

#include <string>

#include "GroupStyleLookup.h"
#include "InterfaceText.h"
#include "Rectangles.h"
#include "controller/IContext.h"

namespace vl {
namespace {

// Glyph bounds seldom start at 0, so left and top belong in the sum: bounds from 2 with width 10
// give an origin of 7, not 5.
void centreOrigin(sf::Text& text) {
    const sf::FloatRect b = text.getLocalBounds();
    text.setOrigin(b.left + b.width / 2.0f, b.top + b.height / 2.0f);
}

}  // namespace

ValueBox::ValueBox(EditorContext& context, std::uint8_t layer, bool mirrored)
    : context(&context), layer(layer), mirrored(mirrored) {
    components.upArrow = makeInterfaceText();
    components.downArrow = makeInterfaceText();
    components.valueText = makeInterfaceText();
    // setHovered reaches the context and the layer through this pointer, so it must be set before
    // the components can take the hover.
    components.owner = this;
    applyLayout();
}

// The body runs before the members are destroyed, so the context lets go of the components while
// they still exist.
ValueBox::~ValueBox() { context->forgetHover(components); }

// Must not run twice on the same box: rotate adds to the present angle, so a second run would
// leave the arrows turned by 180 degrees. The config sizes and the group's style must be loaded by
// then.
void ValueBox::applyLayout() {
    const BoxSizes& sizes = context->getConfig().sizes;
    const float w = sizes.noteBoxWidth;
    const float h = sizes.noteBoxHeight;
    const GroupStyle& style = groupStyle(*context, layer);
    UIComponents_t& c = components;

    c.upArrow.setCharacterSize(26);
    c.downArrow.setCharacterSize(26);
    c.valueText.setCharacterSize(16);

    // The value is still 0 at construction, so the origin and position are measured for the text
    // "0". Longer numbers set later keep that origin and extend to the right.
    c.valueText.setString(std::to_string(value));
    centreOrigin(c.valueText);
    const float valueWidth = c.valueText.getLocalBounds().width;
    // The origin is the text's centre, hence the half width. Mirrored, the text ends 5 units left
    // of x = 0; otherwise it starts 5 units right of w / 4, at x = 30 for a width of 100.
    if (mirrored)
        c.valueText.setPosition(-valueWidth / 2.0f - 5.0f, h / 2.0f);
    else
        c.valueText.setPosition(w / 4.0f + valueWidth / 2.0f + 5.0f, h / 2.0f);

    for (sf::Text* text : {&c.upArrow, &c.downArrow, &c.valueText}) text->setFillColor(style.valueBoxFontColor);

    // "<" and ">" turned a quarter turn clockwise point up and down.
    c.upArrow.setString("<");
    c.downArrow.setString(">");
    // The size and string must be set first, since centring measures them; the centred origin then
    // makes each arrow turn about its own middle.
    for (sf::Text* arrow : {&c.upArrow, &c.downArrow}) {
        centreOrigin(*arrow);
        arrow->rotate(90.0f);
    }

    for (sf::RectangleShape* button : {&c.upButton, &c.downButton}) {
        button->setOutlineColor(style.valueBoxOutlineColor);
        button->setOutlineThickness(1.0f);
        button->setFillColor(style.valueBoxBackgroundColor);
    }
    // The insets leave room for the 1-unit outlines. For a height of 50 the up button fills y 1 to
    // 25 and the down button 26 to 49, so with outlines the pair spans 0 to 50.
    c.upButton.setSize({w / 4.0f, h / 2.0f - 1.0f});
    c.upButton.setPosition(1.0f, 1.0f);
    c.upArrow.setPosition(c.upButton.getSize().x / 2.0f, c.upButton.getSize().y / 2.0f);
    c.downButton.setSize({w / 4.0f, h / 2.0f - 2.0f});
    c.downButton.setPosition(1.0f, h / 2.0f + 1.0f);
    c.downArrow.setPosition(c.downButton.getSize().x / 2.0f, 3.0f * h / 4.0f);
}

void ValueBox::setValue(std::int32_t newValue) {
    value = newValue;
    components.valueText.setString(std::to_string(value));
}

// Compares in world coordinates: the pixel goes through the camera's view, the button rectangles
// through the parent's and the box's transforms. A rotation would make the tested areas the
// enclosing upright rectangles.
int ValueBox::partAt(const sf::RenderTarget& target, sf::Vector2i pixel, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    const sf::Vector2f p = target.mapPixelToCoords(pixel, context->getCameraState().view);
    const sf::Vector2f origin = components.upButton.getPosition();
    const BoxSizes& sizes = context->getConfig().sizes;
    const sf::FloatRect area(origin.x, origin.y, sizes.noteBoxWidth / 4.0f, sizes.noteBoxHeight);
    if (!containsPoint(m.transformRect(area), p)) return 2;
    // Global bounds include the outlines, which overlap between the buttons (y 25 to 26 for a
    // height of 50). The up button is tested first and wins there.
    if (containsPoint(m.transformRect(components.upButton.getGlobalBounds()), p)) return 0;
    if (containsPoint(m.transformRect(components.downButton.getGlobalBounds()), p)) return 1;
    return 2;
}

bool ValueBox::handleEvent(const sf::RenderTarget& target, const sf::Event& event, const sf::Transform& parent) {
    switch (event.type) {
        case sf::Event::MouseButtonPressed: {
            const int part = partAt(target, {event.mouseButton.x, event.mouseButton.y}, parent);
            if (part == 2) return false;
            // The value changes before the callback, so a setValue made inside it has the last
            // word. The text is written afterwards from the member, not from the proposed number.
            value += part == 0 ? 1 : -1;
            if (onChange) onChange(*this, value);
            components.valueText.setString(std::to_string(value));
            return false;  // the owner's other parts may still want the press
        }
        case sf::Event::MouseMoved: {
            const int part = partAt(target, {event.mouseMove.x, event.mouseMove.y}, parent);
            // Another button of the same box changes its highlight.
            if (part != components.hoveredPart) context->getFrameStats().changed();
            components.hoveredPart = part;
            // Leaving the buttons only records part 2 here; the fills stay as they are until
            // setHovered(false) runs.
            if (part == 2) return false;
            context->takeHover(components);
            return true;
        }
        default:
            return false;
    }
}

// Switching on fills only the hovered button and leaves the other alone, so going from one button
// to the other needs a switch off in between. With hoveredPart 2, switching on changes nothing.
void ValueBox::UIComponents_t::setHovered(bool on) {
    const GroupStyle& style = groupStyle(*owner->context, owner->layer);
    if (on) {
        if (hoveredPart == 0) upButton.setFillColor(style.valueBoxHighlightColor);
        if (hoveredPart == 1) downButton.setFillColor(style.valueBoxHighlightColor);
    } else {
        upButton.setFillColor(style.valueBoxBackgroundColor);
        downButton.setFillColor(style.valueBoxBackgroundColor);
    }
}

// Buttons go in before the value, and inside appendButtons the rectangles before the arrows, so
// that the arrows are not covered by the fills.
void ValueBox::appendTo(DrawBatch& out, const sf::Transform& parent) const {
    appendButtons(out, parent);
    appendValue(out, parent);
}

void ValueBox::appendButtons(DrawBatch& out, const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    out.addRectangle(components.downButton, m);
    out.addRectangle(components.upButton, m);
    out.addText(components.downArrow, m);
    out.addText(components.upArrow, m);
}

void ValueBox::appendValue(DrawBatch& out, const sf::Transform& parent) const {
    out.addText(components.valueText, parent * getTransform());
}

sf::FloatRect ValueBox::drawnBounds(const sf::Transform& parent) const {
    const sf::Transform m = parent * getTransform();
    // Starts from a real part rather than an empty rectangle, which could pull the union towards
    // the point 0, 0.
    sf::FloatRect bounds = m.transformRect(components.downButton.getGlobalBounds());
    for (const sf::FloatRect& part : {components.upButton.getGlobalBounds(), components.downArrow.getGlobalBounds(),
                                      components.upArrow.getGlobalBounds(), components.valueText.getGlobalBounds()})
        bounds = unite(bounds, m.transformRect(part));
    return bounds;
}

void ValueBox::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // The batch outlives the call, so without clearing it the previous draw's shapes would be
    // added again.
    batch.clear();
    appendTo(batch, states.transform);
    batch.draw(target, states);
}

}  // namespace vl
