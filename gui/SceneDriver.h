#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include "EditorView.h"
#include "IEventQueue.h"
#include "IScene.h"
#include "controller/IContext.h"
#include "vst3/vst/IMessage.h"

namespace vl {

// Runs the editor's frames: owns the scene, queues the host's keys, and per
// tick dispatches the window's events and then the host's. A frame (update,
// clear, draw, display) follows only when something it shows may have
// changed: an input event other than a mouse move, a move that changed a
// hover or panned, a change of the user's choices (told by the model, from
// this editor, another one or a restored state), of the camera, the window
// size, the content scale or the scale, of the chord sounding or of what the
// processor reports, or an invalidate (an Expose of the
// window, a new scene). Otherwise the window keeps its picture.
//
// [main] Every operation runs on the host's UI thread.
class SceneDriver {
public:
    static constexpr std::size_t kMaxQueuedHostEvents = 64;
    static constexpr int kMaxXSide = 32767;  // X carries window sides as 16-bit values
    // The scene works on this editor's own view of `plugin`.
    explicit SceneDriver(IContext& plugin);
    ~SceneDriver();
    SceneDriver(const SceneDriver&) = delete;
    SceneDriver& operator=(const SceneDriver&) = delete;

    // A new scene for `target` (the drawing window), replacing any earlier
    // one; the camera and the screen view follow its size before the scene's init.
    void createScene(sf::RenderTarget& target);
    // The drawing window (when given and open), the camera and the screen
    // view take the new size, each side within 1..the size limit.
    void resize(sf::RenderWindow* window, int width, int height);
    // The largest side the drawing window may take (at most X's 32767).
    void limitSize(int maxSide) noexcept;
    // One tick: takeEvents, then drawIfChanged; whether a frame was drawn.
    bool runFrame(sf::RenderWindow& window, IEventQueue& events);
    // The window's events, then the host's keys, dispatched to the scene.
    // Nothing here sends a request on the window.
    void takeEvents(sf::RenderWindow& window, IEventQueue& events);
    // Whether something shown changed since the last frame (or no frame was
    // drawn yet, or the picture was lost).
    bool frameWanted(const sf::RenderWindow& window) const;
    // A frame when frameWanted; false when none was drawn (nothing changed,
    // or the window is not open).
    bool drawIfChanged(sf::RenderWindow& window);
    // The next tick draws a frame, changed or not (the window lost its picture).
    void invalidate() noexcept { pictureLost = true; }
    // Pixels per logical unit of the screen view from now on; the fitted grid
    // refits, a zoom the user chose keeps the grid's size on the screen.
    void setContentScale(float scale);
    // Frames drawn since the driver was built.
    std::uint64_t framesDrawn() const noexcept { return frames; }
    // Turns one host key callback into events for the next frame. At most
    // kMaxQueuedHostEvents wait: later ones are dropped (a release whose
    // press was dropped acts on nothing that the press began).
    void queueHostKey(bool pressed, char16_t key, std::uint8_t virtualKey, std::uint8_t modifiers);
    // Forgets the host's keys that no frame has taken.
    void clearHostKeys() noexcept { hostKeys.clear(); }
    void onHostMessage(Steinberg::Vst::IMessage* message) noexcept;
    // The scene's shutdown hook, then the scene is destroyed. It also stops
    // listening to the choices: call it while the context still exists.
    void shutdown(sf::RenderWindow& window);

    IScene* scene() const noexcept { return current.get(); }
    // This editor's camera and screen, over the plug-in's context.
    EditorView& editorView() noexcept { return view; }
    // The scene's request for a drag out of the window, once; empty for none.
    std::string takeDragFile() { return current != nullptr ? current->takeDragFile() : std::string(); }
    std::size_t queuedHostEvents() const noexcept { return hostKeys.size(); }

private:
    // A change of the choices loses the picture.
    struct ChoicesListener final : IChoiceObserver {
        explicit ChoicesListener(SceneDriver& driver) noexcept : driver(&driver) {}
        void onChoicesChanged(const ChoiceModel&) override { driver->invalidate(); }
        SceneDriver* driver;
    };
    // What a frame shows besides the scene's own parts and the choices, as
    // far as the driver can see it without drawing.
    struct Shown {
        sf::Vector2f cameraCentre, cameraSize, screenCentre, screenSize;
        sf::Vector2u windowSize;
        float contentScale;
        std::uint32_t shownChanges, configRevision;
        std::uint64_t soundingRevision, outputsRevision;
        bool operator==(const Shown&) const = default;
    };
    void listen(bool on) noexcept;
    Shown shown(const sf::RenderWindow& window) const;
    void dispatch(sf::RenderWindow& window, const sf::Event& event);
    void followWindowSize(float width, float height);

    EditorView view;
    IContext* context;  // the view
    sf::Clock frameClock;
    std::unique_ptr<IScene> current;
    std::deque<sf::Event> hostKeys;
    int maxSide = kMaxXSide;
    // The key codes the window's events pressed and released in this frame:
    // a host copy of the same key in the same frame is dropped.
    std::bitset<sf::Keyboard::KeyCount> pressedByWindow;
    std::bitset<sf::Keyboard::KeyCount> releasedByWindow;
    sf::Vector2f windowSize{1.0f, 1.0f};
    bool pictureLost = true;         // draw at the next tick whatever the comparison says
    std::optional<Shown> lastShown;  // what the last frame showed
    std::uint64_t frames = 0;
    ChoicesListener listener{*this};
    bool listening = false;  // registered with the choices, while a scene exists
};

}  // namespace vl
