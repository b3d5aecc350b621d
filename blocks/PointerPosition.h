#pragma once

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

namespace vl {

// [any] The pixel position a mouse event carries; false for other events.
bool pointerPosition(const sf::Event& event, sf::Vector2i& pixel) noexcept;

}  // namespace vl
