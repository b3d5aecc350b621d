#pragma once

#include <algorithm>
#include <cstdint>

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace vl {

// The world camera of the note grid as one editor draws through it. Each
// editor pans and zooms its own and writes it to the choices, which keep the
// camera of the editor that changed it last; an editor takes the chosen one
// when it opens and when a restored state brings another.
struct CameraState {
    float zoom = 1.0f;                     // product of the zoom factors applied so far
    bool dragging = false;                 // between a right-button press and its release
    sf::Vector2i lastMousePosition{0, 0};  // where the last pan step ended, in pixels
    sf::View view;                         // the grid is drawn through it
    bool initialized = false;              // set by the first scene; never cleared
    // The view follows the fit of the grid to the window (fitTo) while the
    // choices say so; a pan or a zoom ends it here first.
    bool followsFit = true;
    // The choices' cameraRestoreRevision when this camera last took theirs.
    std::uint64_t restoreTaken = 0;

    // [main] The camera view shows `width` x `height` pixels at the current
    // zoom, around the same centre: reopening or resizing keeps the zoom.
    void fitToWindow(float width, float height) {
        view.setSize(std::max(1.0f, width) * zoom, std::max(1.0f, height) * zoom);
    }
    // [main] One zoom for both axes and a centre that put `world` (the
    // grid's bounds) in the middle of `free` (pixels of a window of
    // `windowSize` pixels), as large as fits, the zoom within `least` to
    // `most`. An empty `free` or `world` leaves the camera as it is.
    void fitTo(const sf::FloatRect& world, sf::Vector2f windowSize, const sf::FloatRect& free, float least,
               float most) {
        if (!(free.width >= 1.0f && free.height >= 1.0f && world.width > 0.0f && world.height > 0.0f)) return;
        zoom = std::clamp(std::max(world.width / free.width, world.height / free.height), least, most);
        const sf::Vector2f window{std::max(1.0f, windowSize.x), std::max(1.0f, windowSize.y)};
        view.setSize(window * zoom);
        // The world's centre lands on the free area's centre.
        const sf::Vector2f worldCentre{world.left + world.width / 2.0f, world.top + world.height / 2.0f};
        const sf::Vector2f freeCentre{free.left + free.width / 2.0f, free.top + free.height / 2.0f};
        view.setCenter(worldCentre - (freeCentre - window / 2.0f) * zoom);
    }
};

}  // namespace vl
