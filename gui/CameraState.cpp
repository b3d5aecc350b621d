/*
 * Keeps an SFML view and a zoom factor in step for the note grid. Events pan the view relative to
 * the last pointer position or scale it about the pointer, and both end the fitted state. The two
 * fit methods set the view's size from pixels times `zoom`: one keeps the centre and zoom, the
 * other computes both. Neither touches `followsFit`, which stays with the caller.
 */
#include "CameraState.h"

#include <algorithm>
#include <cmath>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>

namespace vl {

bool CameraState::handleEvent(const sf::RenderTarget& target, const sf::Event& event) {
    switch (event.type) {
        case sf::Event::MouseButtonPressed:
            if (event.mouseButton.button != sf::Mouse::Right) return false;
            dragging = true;
            lastMousePosition = {event.mouseButton.x, event.mouseButton.y};
            return true;
        case sf::Event::MouseButtonReleased:
            if (event.mouseButton.button != sf::Mouse::Right) return false;
            dragging = false;
            return true;
        case sf::Event::MouseMoved: {
            if (!dragging) return false;
            const sf::Vector2i position{event.mouseMove.x, event.mouseMove.y};
            // A move event without motion must not end the fit.
            if (position == lastMousePosition) return true;
            const sf::Vector2u targetSize = target.getSize();
            const sf::FloatRect viewport = view.getViewport();
            const float pixelsX = std::max(1.0f, static_cast<float>(targetSize.x) * viewport.width);
            const float pixelsY = std::max(1.0f, static_cast<float>(targetSize.y) * viewport.height);
            const sf::Vector2f unitsPerPixel{view.getSize().x / pixelsX, view.getSize().y / pixelsY};
            const sf::Vector2i delta = lastMousePosition - position;
            view.move(static_cast<float>(delta.x) * unitsPerPixel.x, static_cast<float>(delta.y) * unitsPerPixel.y);
            // Each step starts where the last one ended, so a zoom in the middle of a drag affects
            // only the steps after it.
            lastMousePosition = position;
            followsFit = false;
            return true;
        }
        case sf::Event::MouseWheelScrolled: {
            if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel) return false;
            const float delta = event.mouseWheelScroll.delta;
            // One notch in (delta 1) multiplies the zoom by about 0.909 and one notch out by 1.1,
            // so the pair cancels up to rounding. Fractional deltas give proportionally smaller
            // steps.
            const float factor = delta > 0.0f ? std::pow(0.9090909f, delta) : std::pow(1.1f, std::fabs(delta));
            const float newZoom = zoom * factor;
            if (!(newZoom >= kMinZoom && newZoom <= kMaxZoom)) return true;
            const sf::Vector2i pixel{event.mouseWheelScroll.x, event.mouseWheelScroll.y};
            const sf::Vector2f before = target.mapPixelToCoords(pixel, view);
            view.zoom(factor);
            const sf::Vector2f after = target.mapPixelToCoords(pixel, view);
            view.move(before - after);
            zoom = newZoom;
            followsFit = factor == 1.0f && followsFit;
            return true;
        }
        default:
            return false;
    }
}

void CameraState::fitToWindow(float width, float height) {
    // Sized from the pixels and not from the old view size, so repeated calls do not compound.
    view.setSize(std::max(1.0f, width) * zoom, std::max(1.0f, height) * zoom);
}

void CameraState::fitTo(const sf::FloatRect& world, sf::Vector2f windowSize, const sf::FloatRect& free) {
    // Written so that NaN sizes return here as well, before any division.
    if (!(free.width >= 1.0f && free.height >= 1.0f && world.width > 0.0f && world.height > 0.0f)) return;
    // The larger ratio wins so both axes fit: a world of 2000 by 500 in a free area of 1000 by 500
    // gives max(2, 1) = 2.
    const float fitted = std::max(world.width / free.width, world.height / free.height);
    zoom = std::clamp(fitted, kMinZoom, kMaxZoom);
    const sf::Vector2f window{std::max(1.0f, windowSize.x), std::max(1.0f, windowSize.y)};
    view.setSize(window * zoom);
    // The world's centre lands on the free area's centre.
    const sf::Vector2f worldCentre{world.left + world.width / 2.0f, world.top + world.height / 2.0f};
    const sf::Vector2f freeCentre{free.left + free.width / 2.0f, free.top + free.height / 2.0f};
    // The offset between the free area's centre and the window's is in pixels, hence the zoom. If
    // the free centre lies 50 pixels below the window's at zoom 2, the view centres 100 units
    // above the world's centre.
    view.setCenter(worldCentre - (freeCentre - window / 2.0f) * zoom);
}

}  // namespace vl
