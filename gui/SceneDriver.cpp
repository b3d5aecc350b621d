#include "SceneDriver.h"

#include <algorithm>
#include <chrono>

#include "HostKeyTranslation.h"
#include "VSTPluginScene.h"
#include "blocks/InterfaceColours.h"

namespace vl {
namespace {

bool isKnownKey(sf::Keyboard::Key code) noexcept { return code >= 0 && code < sf::Keyboard::KeyCount; }

}  // namespace

SceneDriver::SceneDriver(IContext& plugin) : view(plugin), context(&view) {}

// Normally the scene's shutdown has stopped the listening already.
SceneDriver::~SceneDriver() { listen(false); }

void SceneDriver::listen(bool on) noexcept {
    if (on == listening) return;
    try {
        if (on)
            context->getChoices().addObserver(&listener);
        else
            context->getChoices().removeObserver(&listener);
        listening = on;
    } catch (...) {
        // Not told of changes: the comparison of what is shown still runs.
    }
}

void SceneDriver::followWindowSize(float width, float height) {
    width = std::max(1.0f, width);
    height = std::max(1.0f, height);
    windowSize = {width, height};
    FrameStats& stats = context->getFrameStats();
    stats.fitScreenView(width, height);
    CameraState& camera = context->getCameraState();
    // Before a scene took the chosen camera, its zoom; then this editor's
    // own. A fitted camera is the scene's to fit.
    if (const CameraChoice& chosen = context->getChoices().state().camera; !camera.initialized && !chosen.fitted)
        camera.zoom = chosen.zoom / stats.contentScale;
    camera.fitToWindow(width, height);
}

void SceneDriver::setContentScale(float scale) {
    FrameStats& stats = context->getFrameStats();
    if (!(scale > 0.0f) || scale == stats.contentScale) return;
    // A zoom the user chose is kept per logical unit: the grid stays as
    // large on the screen as the texts around it.
    if (CameraState& camera = context->getCameraState(); camera.initialized) camera.zoom *= stats.contentScale / scale;
    stats.contentScale = scale;
    followWindowSize(windowSize.x, windowSize.y);
    invalidate();
}

void SceneDriver::createScene(sf::RenderTarget& window) {
    current.reset();  // the old scene's blocks go before the new ones exist
    invalidate();
    current = std::make_unique<VSTPluginScene>(*context);
    listen(true);
    const sf::Vector2u size = window.getSize();
    followWindowSize(static_cast<float>(size.x), static_cast<float>(size.y));
    current->init(window);
}

void SceneDriver::resize(FrameCanvas* canvas, int width, int height) {
    width = std::clamp(width, 1, maxSide);
    height = std::clamp(height, 1, maxSide);
    if (canvas != nullptr && canvas->isOpen()) canvas->resize(width, height);
    followWindowSize(static_cast<float>(width), static_cast<float>(height));
}

void SceneDriver::limitSize(int side) noexcept { maxSide = std::clamp(side, 1, kMaxXSide); }

void SceneDriver::dispatch(FrameCanvas& canvas, const sf::Event& event) {
    switch (event.type) {
        case sf::Event::Resized:
            resize(&canvas, static_cast<int>(event.size.width), static_cast<int>(event.size.height));
            break;
        case sf::Event::Closed:
            canvas.close();
            break;
        default:
            if (current != nullptr) current->handleEvent(canvas.target(), event);
            break;
    }
}

SceneDriver::Shown SceneDriver::shown(const FrameCanvas& canvas) const {
    const CameraState& camera = context->getCameraState();
    const FrameStats& stats = context->getFrameStats();
    return Shown{camera.view.getCenter(),
                 camera.view.getSize(),
                 stats.uiView.getCenter(),
                 stats.uiView.getSize(),
                 canvas.getSize(),
                 stats.contentScale,
                 stats.shownChanges,
                 context->getConfig().revision,
                 context->getSoundingChord().revision(),
                 context->getOutputs().revision()};
}

bool SceneDriver::runFrame(FrameCanvas& canvas, IEventQueue& events) {
    takeEvents(canvas, events);
    return drawIfChanged(canvas);
}

bool SceneDriver::takeEvents(FrameCanvas& canvas, IEventQueue& events) {
    if (!canvas.isOpen()) return false;
    bool took = false;
    pressedByWindow.reset();
    releasedByWindow.reset();
    sf::Event event;
    while (events.pollEvent(event)) {
        if ((event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) &&
            isKnownKey(event.key.code)) {
            (event.type == sf::Event::KeyPressed ? pressedByWindow : releasedByWindow).set(event.key.code);
        }
        // Keys, buttons and the wheel may change anything; a move changes
        // what the comparison below sees (a hover, a pan) or nothing.
        if (event.type != sf::Event::MouseMoved) pictureLost = true;
        took = true;
        dispatch(canvas, event);
        if (!canvas.isOpen()) break;
    }

    // A key the host also reported, after the window delivered it in this
    // frame, acts once: the host's copy (and its text) is dropped.
    bool droppedPress = false;
    while (!hostKeys.empty()) {
        event = hostKeys.front();
        hostKeys.pop_front();
        if (event.type == sf::Event::TextEntered && droppedPress) {
            droppedPress = false;
            continue;
        }
        droppedPress = false;
        if ((event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) &&
            isKnownKey(event.key.code)) {
            auto& seen = event.type == sf::Event::KeyPressed ? pressedByWindow : releasedByWindow;
            if (seen.test(event.key.code)) {
                seen.reset(event.key.code);
                droppedPress = event.type == sf::Event::KeyPressed;
                continue;
            }
        }
        took = true;
        if (!canvas.isOpen()) continue;
        if (event.type != sf::Event::MouseMoved) pictureLost = true;
        dispatch(canvas, event);
    }
    return took;
}

bool SceneDriver::frameWanted(const FrameCanvas& canvas) const {
    return canvas.isOpen() && (pictureLost || !lastShown || !(*lastShown == shown(canvas)) ||
                               std::chrono::steady_clock::now() >= context->getFrameStats().frameDue);
}

bool SceneDriver::drawIfChanged(FrameCanvas& canvas) {
    if (!frameWanted(canvas)) return false;

    const sf::Time elapsed = frameClock.restart();
    // Due now: the update below shows what was waiting for this time.
    FrameStats& stats = context->getFrameStats();
    if (std::chrono::steady_clock::now() >= stats.frameDue)
        stats.frameDue = std::chrono::steady_clock::time_point::max();
    sf::RenderTarget& target = canvas.target();
    if (current != nullptr) current->update(target, elapsed);
    target.clear(kBackground);
    if (current != nullptr) current->draw(target);
    canvas.display();
    // After the update: a refit it made is part of this frame.
    lastShown = shown(canvas);
    pictureLost = false;
    ++frames;
    return true;
}

void SceneDriver::queueHostKey(bool pressed, char16_t key, std::uint8_t virtualKey, std::uint8_t modifiers) {
    // A press makes two events (the key and its text).
    if (hostKeys.size() + 2 > kMaxQueuedHostEvents) return;
    appendHostKeyEvents(hostKeys, pressed, key, virtualKey, modifiers);
}

void SceneDriver::onHostMessage(Steinberg::Vst::IMessage* /*message*/) noexcept {}

void SceneDriver::shutdown(FrameCanvas& canvas) {
    listen(false);
    if (current != nullptr && canvas.isOpen()) current->shutdown(canvas.target());
    current.reset();
}

}  // namespace vl
