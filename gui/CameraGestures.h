#pragma once

#include "controller/CameraState.h"

namespace sf {
class Event;
class RenderTarget;
}  // namespace sf

namespace vl {

// [main] Pans `camera` with the right button and zooms it about the pointer
// with the vertical wheel, within the zoom the choices can hold; answers
// whether the event was consumed.
bool handleCameraEvent(CameraState& camera, const sf::RenderTarget& target, const sf::Event& event);

}  // namespace vl
