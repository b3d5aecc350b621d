/*
 * Turns mouse events into moves of the camera's view. A right press starts a drag, moves while
 * dragging shift the view by the pointer's travel, and a right release ends it; the vertical wheel
 * zooms. What must last between events is kept in the camera passed in.
 */
#include "CameraGestures.h"

#include <algorithm>
#include <cmath>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>

#include "choices/ChoiceState.h"

namespace vl {

bool handleCameraEvent(CameraState& camera, const sf::RenderTarget& target, const sf::Event& event) {
    sf::View& view = camera.view;
    switch (event.type) {
        case sf::Event::MouseButtonPressed:
            if (event.mouseButton.button != sf::Mouse::Right) return false;
            camera.dragging = true;
            camera.lastMousePosition = {event.mouseButton.x, event.mouseButton.y};
            return true;
        case sf::Event::MouseButtonReleased:
            if (event.mouseButton.button != sf::Mouse::Right) return false;
            camera.dragging = false;
            return true;
        case sf::Event::MouseMoved: {
            if (!camera.dragging) return false;
            const sf::Vector2i position{event.mouseMove.x, event.mouseMove.y};
            if (position == camera.lastMousePosition) return true;
            const sf::Vector2u targetSize = target.getSize();
            const sf::FloatRect viewport = view.getViewport();
            // At least one pixel, so a target of zero size cannot cause a division by zero below.
            const float pixelsX = std::max(1.0f, static_cast<float>(targetSize.x) * viewport.width);
            const float pixelsY = std::max(1.0f, static_cast<float>(targetSize.y) * viewport.height);
            const sf::Vector2f unitsPerPixel{view.getSize().x / pixelsX, view.getSize().y / pixelsY};
            // Old minus new, so the content follows the pointer: 10 pixels right at 2 units per
            // pixel moves the view 20 units left.
            const sf::Vector2i delta = camera.lastMousePosition - position;
            view.move(static_cast<float>(delta.x) * unitsPerPixel.x, static_cast<float>(delta.y) * unitsPerPixel.y);
            camera.lastMousePosition = position;
            camera.followsFit = false;
            return true;
        }
        case sf::Event::MouseWheelScrolled: {
            if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel) return false;
            const float delta = event.mouseWheelScroll.delta;
            // One notch up shrinks the view to 1/1.1, and one notch down undoes it.
            const float factor = delta > 0.0f ? std::pow(0.9090909f, delta) : std::pow(1.1f, std::fabs(delta));
            const float newZoom = camera.zoom * factor;
            // Written as a negation so that a NaN zoom is refused too; the event still counts as
            // consumed.
            if (!(newZoom >= kMinZoom && newZoom <= kMaxZoom)) return true;
            const sf::Vector2i pixel{event.mouseWheelScroll.x, event.mouseWheelScroll.y};
            // Measured on both sides of the zoom; moving by the difference keeps the point under
            // the pointer in place.
            const sf::Vector2f before = target.mapPixelToCoords(pixel, view);
            view.zoom(factor);
            const sf::Vector2f after = target.mapPixelToCoords(pixel, view);
            view.move(before - after);
            camera.zoom = newZoom;
            // A delta of 0 gives factor 1 and leaves the fit in force.
            camera.followsFit = factor == 1.0f && camera.followsFit;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vl
