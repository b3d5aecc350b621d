/*
 * Reads the pixel from the member of SFML's event union that the event type makes valid. For other
 * types it returns false and leaves `pixel` unset, so callers must test the result first.
 */
#include "PointerPosition.h"

namespace vl {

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
            return false;
    }
}

}  // namespace vl
