#pragma once

#include <SFML/Graphics/View.hpp>

namespace vl {

// Screen-space view for the overlays fixed to the window.
struct FrameStats {
    sf::View uiView;
};

}  // namespace vl
