#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <SFML/Graphics/View.hpp>

namespace vl {

// The screen side of the editor's frames, kept by the controller's context.
struct FrameStats {
    // Screen-space view for the overlays fixed to the window, in logical
    // units: one unit is `contentScale` pixels, with the origin at the
    // window's top-left corner.
    sf::View uiView;
    // Pixels per logical unit, as the host's content scale gives it (1 on a
    // screen of 96 dots per inch).
    float contentScale = 1.0f;
    // Raised by whatever changes what the editor shows outside the input
    // events that always draw (a hover moving to another element, say): the
    // editor draws a frame when it differs from the last frame's.
    std::uint32_t shownChanges = 0;
    // A frame is due once this time has come, changed or not (a message
    // that shows for a while goes then); never by default.
    std::chrono::steady_clock::time_point frameDue = std::chrono::steady_clock::time_point::max();

    // [main]
    void changed() noexcept { ++shownChanges; }
    // [main] A frame at `when` at the latest.
    void frameBy(std::chrono::steady_clock::time_point when) noexcept { frameDue = std::min(frameDue, when); }
    // [main] The screen view for a window of `width` × `height` pixels.
    void fitScreenView(float width, float height) {
        uiView.reset(sf::FloatRect(0.0f, 0.0f, width / contentScale, height / contentScale));
    }
};

}  // namespace vl
