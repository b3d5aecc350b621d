#include "FrameCanvas.h"

#include <algorithm>
#include <cstring>

#include <SFML/OpenGL.hpp>

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

namespace vl {
namespace {

// The largest side the current GL context draws: its viewport and
// renderbuffer limits, or 0 when it reports none.
int glSideLimit() noexcept {
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    int limit = 0;
    for (const GLint value : {viewport[0], viewport[1], renderbuffer})
        if (value > 0) limit = limit == 0 ? value : std::min(limit, static_cast<int>(value));
    return limit;
}

}  // namespace

FrameCanvas::~FrameCanvas() { close(); }

bool FrameCanvas::create(int width, int height, const sf::ContextSettings& settings) {
    close();
    try {
        context = std::make_unique<sf::Context>(settings, 1, 1);
        if (!context->setActive(true)) {
            close();
            return false;
        }
        glMaxSide = glSideLimit();
        return resize(width, height);
    } catch (...) {
        close();
        return false;
    }
}

bool FrameCanvas::resize(int width, int height) {
    if (!context) return false;
    try {
        const auto side = [this](int value) { return static_cast<unsigned>(std::clamp(value, 1, maxSide())); };
        if (texture && texture->getSize() == sf::Vector2u(side(width), side(height))) return true;
        if (!context->setActive(true)) {
            close();
            return false;
        }
        texture.reset();
        // Flat shapes and text: no depth, no stencil, and no multisampling,
        // which on a renderer in software would multiply the work that
        // competes with the X server for the processor.
        auto made = std::make_unique<sf::RenderTexture>();
        if (!made->create(side(width), side(height), sf::ContextSettings(0, 0, 0))) {
            close();
            return false;
        }
        texture = std::move(made);
        open = true;
        return true;
    } catch (...) {
        close();
        return false;
    }
}

sf::RenderTexture& FrameCanvas::target() {
    // The texture's framebuffer lives in this context; another one current
    // (another editor's) would make the texture build one of its own.
    context->setActive(true);
    return *texture;
}

void FrameCanvas::display() {
    if (open) texture->display();
}

bool FrameCanvas::read(std::uint8_t* pixels, std::size_t stride, bool redFirst) {
    if (!open || pixels == nullptr) return false;
    try {
        if (!context->setActive(true)) return false;
        const sf::Vector2u size = texture->getSize();
        const std::size_t rowBytes = static_cast<std::size_t>(size.x) * 4;
        if (stride < rowBytes || stride % 4 != 0) return false;
        while (glGetError() != GL_NO_ERROR) {
        }
        sf::Texture::bind(&texture->getTexture());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(stride / 4));
        // As the texture holds them (the driver's conversion to another
        // order costs more than the swap below).
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        sf::Texture::bind(nullptr);
        if (glGetError() != GL_NO_ERROR) return false;
        // The texture's rows count from the bottom of the picture: they
        // change places, and red and blue with them where asked.
        row.resize(rowBytes);
        const auto put = [&](std::uint8_t* to, const std::uint8_t* from) {
            if (redFirst) {
                std::memcpy(to, from, rowBytes);
                return;
            }
            for (std::size_t i = 0; i < rowBytes; i += 4) {
                std::uint32_t pixel;
                std::memcpy(&pixel, from + i, 4);
                pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
                std::memcpy(to + i, &pixel, 4);
            }
        };
        std::size_t top = 0;
        for (std::size_t bottom = size.y > 0 ? size.y - 1 : 0; top < bottom; ++top, --bottom) {
            std::uint8_t* upper = pixels + top * stride;
            std::uint8_t* lower = pixels + bottom * stride;
            std::memcpy(row.data(), upper, rowBytes);
            put(upper, lower);
            put(lower, row.data());
        }
        // The middle row of an odd height stays where it is.
        if (top < size.y && size.y % 2 == 1) {
            std::memcpy(row.data(), pixels + top * stride, rowBytes);
            put(pixels + top * stride, row.data());
        }
        return true;
    } catch (...) {
        return false;
    }
}

void FrameCanvas::close() noexcept {
    try {
        if (context) context->setActive(true);
        texture.reset();
        context.reset();
    } catch (...) {
    }
    open = false;
}

}  // namespace vl
