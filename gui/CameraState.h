#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace sf {
class Event;
class RenderTarget;
}  // namespace sf

namespace vl {

// The world camera of the note grid, kept by the controller's context so
// that pan and zoom outlive every editor window.
struct CameraState {
    static constexpr float kMinZoom = 0.05f;
    static constexpr float kMaxZoom = 50.0f;

    float zoom = 1.0f;                     // world units per pixel: the product of the zoom factors applied so far
    bool dragging = false;                 // between a right-button press and its release
    sf::Vector2i lastMousePosition{0, 0};  // where the last pan step ended, in pixels
    sf::View view;                         // the grid is drawn through it
    bool initialized = false;              // set by the first scene; never cleared
    // The view follows the fit of the grid to the window (see fitTo) until
    // the user pans or zooms; fitting again (the Home key) sets it back.
    bool followsFit = true;

    // [main] Pans with the right button and zooms about the pointer with the
    // vertical wheel; answers whether the event was consumed. A pan or zoom
    // that moves the view ends followsFit.
    bool handleEvent(const sf::RenderTarget& target, const sf::Event& event);
    // The camera view shows `windowSize` pixels at the current zoom, around
    // the same centre: reopening or resizing keeps the zoom the user set.
    void fitToWindow(float width, float height);
    // [main] One zoom for both axes and a centre that put `world` (the
    // grid's bounds) in the middle of `free` (pixels of a window of
    // `windowSize` pixels), as large as fits. The zoom stays within its
    // bounds; an empty `free` leaves the camera as it is.
    void fitTo(const sf::FloatRect& world, sf::Vector2f windowSize, const sf::FloatRect& free);
};

}  // namespace vl
