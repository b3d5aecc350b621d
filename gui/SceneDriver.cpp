#include "SceneDriver.h"

#include <algorithm>

#include "HostKeyTranslation.h"
#include "VSTPluginScene.h"

namespace vl {
namespace {

const sf::Color kClearColour{32, 32, 32, 255};

bool isKnownKey(sf::Keyboard::Key code) noexcept { return code >= 0 && code < sf::Keyboard::KeyCount; }

}  // namespace

SceneDriver::SceneDriver(IContext& context) : context(&context) {}

SceneDriver::~SceneDriver() = default;

void SceneDriver::followWindowSize(float width, float height) {
    width = std::max(1.0f, width);
    height = std::max(1.0f, height);
    context->getFrameStats().uiView.reset(sf::FloatRect(0.0f, 0.0f, width, height));
    CameraState& camera = context->getCameraState();
    camera.zoom = context->getChoices().state().camera.zoom;  // also before a scene follows the choices
    camera.fitToWindow(width, height);
}

void SceneDriver::createScene(sf::RenderWindow& window) {
    current.reset();  // the old scene's blocks go before the new ones exist
    current = std::make_unique<VSTPluginScene>(*context);
    const sf::Vector2u size = window.getSize();
    followWindowSize(static_cast<float>(size.x), static_cast<float>(size.y));
    current->init(window);
}

void SceneDriver::resize(sf::RenderWindow* window, int width, int height) {
    width = std::clamp(width, 1, maxSide);
    height = std::clamp(height, 1, maxSide);
    if (window != nullptr && window->isOpen())
        window->setSize({static_cast<unsigned>(width), static_cast<unsigned>(height)});
    followWindowSize(static_cast<float>(width), static_cast<float>(height));
}

void SceneDriver::limitSize(int side) noexcept { maxSide = std::clamp(side, 1, kMaxXSide); }

void SceneDriver::dispatch(sf::RenderWindow& window, const sf::Event& event) {
    switch (event.type) {
        case sf::Event::Resized:
            resize(&window, static_cast<int>(event.size.width), static_cast<int>(event.size.height));
            break;
        case sf::Event::Closed:
            window.close();
            break;
        default:
            if (current != nullptr) current->handleEvent(window, event);
            break;
    }
}

bool SceneDriver::runFrame(sf::RenderWindow& window, IEventQueue& events) {
    if (!window.isOpen()) return false;

    pressedByWindow.reset();
    releasedByWindow.reset();
    sf::Event event;
    while (events.pollEvent(event)) {
        if ((event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) &&
            isKnownKey(event.key.code)) {
            (event.type == sf::Event::KeyPressed ? pressedByWindow : releasedByWindow).set(event.key.code);
        }
        dispatch(window, event);
        if (!window.isOpen()) break;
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
        if (window.isOpen()) dispatch(window, event);
    }
    if (!window.isOpen()) return true;

    const sf::Time elapsed = frameClock.restart();
    if (current != nullptr) current->update(window, elapsed);
    window.clear(kClearColour);
    if (current != nullptr) current->draw(window);
    window.display();
    return true;
}

void SceneDriver::queueHostKey(bool pressed, char16_t key, std::uint8_t virtualKey, std::uint8_t modifiers) {
    // A press makes two events (the key and its text).
    if (hostKeys.size() + 2 > kMaxQueuedHostEvents) return;
    appendHostKeyEvents(hostKeys, pressed, key, virtualKey, modifiers);
}

void SceneDriver::onHostMessage(Steinberg::Vst::IMessage* /*message*/) noexcept {}

void SceneDriver::shutdown(sf::RenderWindow& window) {
    if (current != nullptr) current->shutdown(window);
    current.reset();
}

}  // namespace vl
