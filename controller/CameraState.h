#pragma once

#include <algorithm>

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace vl {

// The world camera of the note grid as the editor draws through it. The
// chosen centre and zoom live in the choices; the editor's scene brings this
// view in step with them and writes its pans and zooms back to them.
struct CameraState {
    float zoom = 1.0f;                     // product of the zoom factors applied so far
    bool dragging = false;                 // between a right-button press and its release
    sf::Vector2i lastMousePosition{0, 0};  // where the last pan step ended, in pixels
    sf::View view;                         // the grid is drawn through it
    bool initialized = false;              // set by the first scene; never cleared

    // [main] The camera view shows `width` x `height` pixels at the current
    // zoom, around the same centre: reopening or resizing keeps the zoom.
    void fitToWindow(float width, float height) {
        view.setSize(std::max(1.0f, width) * zoom, std::max(1.0f, height) * zoom);
    }
};

}  // namespace vl
