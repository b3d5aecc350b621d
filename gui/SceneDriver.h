#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include "IEventQueue.h"
#include "IScene.h"
#include "controller/IContext.h"
#include "vst3/vst/IMessage.h"

namespace vl {

// Runs the editor's frames: owns the scene, queues the host's keys, and per
// frame dispatches the window's events and then the host's, updates, clears,
// draws and displays.
//
// [main] Every operation runs on the host's UI thread.
class SceneDriver {
public:
    static constexpr std::size_t kMaxQueuedHostEvents = 64;
    static constexpr int kMaxXSide = 32767;  // X carries window sides as 16-bit values
    explicit SceneDriver(IContext& context);
    ~SceneDriver();
    SceneDriver(const SceneDriver&) = delete;
    SceneDriver& operator=(const SceneDriver&) = delete;

    // A new scene for `window`, replacing any earlier one; the camera and
    // the screen view follow the window's size before the scene's init.
    void createScene(sf::RenderWindow& window);
    // The drawing window (when given and open), the camera and the screen
    // view take the new size, each side within 1..the size limit.
    void resize(sf::RenderWindow* window, int width, int height);
    // The largest side the drawing window may take (at most X's 32767).
    void limitSize(int maxSide) noexcept;
    // One frame; false (and nothing done) when the window is not open.
    bool runFrame(sf::RenderWindow& window, IEventQueue& events);
    // Turns one host key callback into events for the next frame. At most
    // kMaxQueuedHostEvents wait: later ones are dropped (a release whose
    // press was dropped acts on nothing that the press began).
    void queueHostKey(bool pressed, char16_t key, std::uint8_t virtualKey, std::uint8_t modifiers);
    // Forgets the host's keys that no frame has taken.
    void clearHostKeys() noexcept { hostKeys.clear(); }
    void onHostMessage(Steinberg::Vst::IMessage* message) noexcept;
    // The scene's shutdown hook, then the scene is destroyed.
    void shutdown(sf::RenderWindow& window);

    IScene* scene() const noexcept { return current.get(); }
    std::size_t queuedHostEvents() const noexcept { return hostKeys.size(); }

private:
    void dispatch(sf::RenderWindow& window, const sf::Event& event);
    void followWindowSize(float width, float height);

    IContext* context;
    sf::Clock frameClock;
    std::unique_ptr<IScene> current;
    std::deque<sf::Event> hostKeys;
    int maxSide = kMaxXSide;
    // The key codes the window's events pressed and released in this frame:
    // a host copy of the same key in the same frame is dropped.
    std::bitset<sf::Keyboard::KeyCount> pressedByWindow;
    std::bitset<sf::Keyboard::KeyCount> releasedByWindow;
};

}  // namespace vl
