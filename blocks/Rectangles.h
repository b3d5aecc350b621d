// Rectangle arithmetic for bounds and hit tests.
#pragma once

#include <algorithm>

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

namespace vl {

// The smallest rectangle holding both.
inline sf::FloatRect unite(const sf::FloatRect& a, const sf::FloatRect& b) noexcept {
    const float left = std::min(a.left, b.left);
    const float top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

// Bounds test with left and top inclusive, right and bottom exclusive.
inline bool containsPoint(const sf::FloatRect& r, sf::Vector2f p) noexcept {
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

}  // namespace vl
