// The editor's frames drawn off-screen: an OpenGL context of the editor's
// own (on a surface no other program knows of) and a render texture of the
// editor's size in it. Nothing here makes a request on a window of the host
// or on the editor's child window, so nothing here can fail when the host
// destroys its windows; the finished frame is read back for the presenter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/ContextSettings.hpp>

namespace vl {

// [main] Every operation runs on the host's UI thread; none throws.
class FrameCanvas {
public:
    // The largest side, also where the GL context could hold more.
    static constexpr int kMaxSide = 8192;

    FrameCanvas() = default;
    ~FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Makes the context (asked for with `settings`) and a texture of
    // `width` × `height` pixels, each side within 1..maxSide(); false when
    // GL offers no context or no texture of that size.
    bool create(int width, int height, const sf::ContextSettings& settings);
    // A texture of the new size (within 1..maxSide()); its picture is lost.
    // False, and the canvas closed, when GL refuses it.
    bool resize(int width, int height);
    bool isOpen() const noexcept { return open; }
    // The largest side the canvas takes: kMaxSide, or less when the
    // context's viewport or renderbuffer limits are smaller.
    int maxSide() const noexcept { return glMaxSide > 0 ? std::min(glMaxSide, kMaxSide) : kMaxSide; }
    sf::Vector2u getSize() const { return texture ? texture->getSize() : sf::Vector2u(); }

    // What the scene draws into; the canvas's context is the current one.
    sf::RenderTexture& target();
    // Ends a frame drawn into target().
    void display();
    // Copies the last finished frame into `pixels`: rows top first,
    // `stride` bytes apart, 4 bytes a pixel (red, green, blue, alpha when
    // `redFirst`, else blue, green, red, alpha).
    bool read(std::uint8_t* pixels, std::size_t stride, bool redFirst);
    // Lets the texture and the context go.
    void close() noexcept;

private:
    std::unique_ptr<sf::Context> context;
    std::unique_ptr<sf::RenderTexture> texture;
    std::vector<std::uint8_t> row;  // one row, while the rows change places
    int glMaxSide = 0;
    bool open = false;
};

}  // namespace vl
