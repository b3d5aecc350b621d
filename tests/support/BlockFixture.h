// The editor's blocks on a real context, drawn into an off-screen texture
// the size of the default editor. The camera and the screen view are set up
// as the scene sets them: the world origin in the middle of the texture,
// one world unit per pixel.
#pragma once

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>

// X11 after SFML: its None macro breaks SFML's headers.
#include <X11/Xlib.h>

#include "RecordingMessenger.h"
#include "blocks/EditorContext.h"
#include "controller/VSTStateContext.h"
#include "hosts/common/GlDriverPin.h"

namespace vl::test {

// For tests outside the fixture: a texture on a real GL context, failing
// (not aborting) without a display, with the GL driver kept for the leak checker.
inline ::testing::AssertionResult makeTarget(sf::RenderTexture& target, unsigned width, unsigned height) {
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) return ::testing::AssertionFailure() << "no X display: run the tests under xvfb-run";
    const bool made = target.create(width, height);
    XCloseDisplay(probe);
    if (!made) return ::testing::AssertionFailure() << "no OpenGL context";
    host::pinGlDriver();
    return ::testing::AssertionSuccess();
}

class BlockTest : public ::testing::Test {
protected:
    static constexpr unsigned kWidth = 1280;
    static constexpr unsigned kHeight = 768;

    void SetUp() override {
        // Without a display the graphics library aborts the process; fail first, with the reason.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display: run the tests under xvfb-run";
        ASSERT_TRUE(target.create(kWidth, kHeight)) << "an OpenGL context needs an X display (run under Xvfb)";
        host::pinGlDriver();
        resetViews();
        plugin.setMidiMessenger(&messenger);
    }

    // The connection stays open for the test: an X server resets when its
    // last client leaves and refuses connections while it does.
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }

    void resetViews() {
        context.getFrameStats().uiView = target.getDefaultView();
        CameraState& camera = context.getCameraState();
        camera.view = target.getDefaultView();
        camera.view.setCenter(0.0f, 0.0f);
        camera.initialized = true;
    }

    // The pixel showing a world point through the camera.
    sf::Vector2i pixelOf(sf::Vector2f world) { return target.mapCoordsToPixel(world, context.getCameraState().view); }

    static sf::Event mouseButton(sf::Event::EventType type, sf::Mouse::Button button, sf::Vector2i at) {
        sf::Event e{};
        e.type = type;
        e.mouseButton.button = button;
        e.mouseButton.x = at.x;
        e.mouseButton.y = at.y;
        return e;
    }
    static sf::Event press(sf::Vector2i at, sf::Mouse::Button b = sf::Mouse::Left) {
        return mouseButton(sf::Event::MouseButtonPressed, b, at);
    }
    static sf::Event release(sf::Vector2i at, sf::Mouse::Button b = sf::Mouse::Left) {
        return mouseButton(sf::Event::MouseButtonReleased, b, at);
    }
    static sf::Event move(sf::Vector2i at) {
        sf::Event e{};
        e.type = sf::Event::MouseMoved;
        e.mouseMove.x = at.x;
        e.mouseMove.y = at.y;
        return e;
    }
    static sf::Event key(sf::Event::EventType type, sf::Keyboard::Key code) {
        sf::Event e{};
        e.type = type;
        e.key.code = code;
        return e;
    }
    static sf::Event keyDown(sf::Keyboard::Key code) { return key(sf::Event::KeyPressed, code); }
    static sf::Event keyUp(sf::Keyboard::Key code) { return key(sf::Event::KeyReleased, code); }

    Display* display = nullptr;
    sf::RenderTexture target;
    VSTStateContext plugin;
    EditorContext context{plugin};  // one editor's, as the blocks get it
    RecordingMessenger messenger;
};

// "80EAFFDF" as the theme writes colours.
inline sf::Color rgba(std::uint32_t value) { return sf::Color(value); }

}  // namespace vl::test
