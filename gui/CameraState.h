#pragma once

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace vl {

// The world camera of the note grid, kept by the controller's context so
// that pan and zoom outlive every editor window.
struct CameraState {
    float zoom = 1.0f;                     // product of the zoom factors applied so far
    bool dragging = false;                 // between a right-button press and its release
    sf::Vector2i lastMousePosition{0, 0};  // where the last pan step ended, in pixels
    sf::View view;                         // the grid is drawn through it
    bool initialized = false;              // set by the first scene; never cleared
};

}  // namespace vl
