#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>

#include "EditorView.h"
#include "FrameCanvas.h"
#include "IEventQueue.h"
#include "IScene.h"
#include "controller/IContext.h"
#include "vst3/vst/IMessage.h"

namespace vl {

// Runs the editor's frames: owns the scene, queues the host's keys, and per
// tick dispatches the window's events and then the host's. A frame (update,
// clear, draw, display) into the canvas follows only when something it shows
// may have changed: an input event other than a mouse move, a move that
// changed a hover or panned, a change of the user's choices (told by the
// model, from this editor, another one or a restored state), of the camera,
// the canvas size, the content scale or the scale, of the chord sounding or
// of what the processor reports, or an invalidate (an Expose of the window,
// a new scene). Otherwise the canvas keeps its picture. A change of the
// choices, of the chord sounding or of what the processor reports also calls
// the wake callback: an editor that sleeps while nothing changes hears of it
// at once.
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

    // A new scene for `target` (the canvas), replacing any earlier one; the
    // camera and the screen view follow its size before the scene's init.
    void createScene(sf::RenderTarget& target);
    // The canvas (when given and open), the camera and the screen view take
    // the new size, each side within 1..the size limit.
    void resize(FrameCanvas* canvas, int width, int height);
    // The largest side the canvas may take (at most X's 32767).
    void limitSize(int maxSide) noexcept;
    // One tick: takeEvents, then drawIfChanged; whether a frame was drawn.
    bool runFrame(FrameCanvas& canvas, IEventQueue& events);
    // The window's events, then the host's keys, dispatched to the scene;
    // whether there were any. Nothing here sends an X request.
    bool takeEvents(FrameCanvas& canvas, IEventQueue& events);
    // Whether something shown changed since the last frame (or no frame was
    // drawn yet, or the picture was lost).
    bool frameWanted(const FrameCanvas& canvas) const;
    // A frame into the canvas when frameWanted; false when none was drawn
    // (nothing changed, or the canvas is not open).
    bool drawIfChanged(FrameCanvas& canvas);
    // The next tick draws a frame, changed or not (the window lost its picture).
    void invalidate() noexcept { pictureLost = true; }
    // Whether a frame is due at a time to come (what the scene shows changes then).
    bool frameScheduled() const noexcept {
        return context->getFrameStats().frameDue != std::chrono::steady_clock::time_point::max();
    }
    // Called after each change of the choices, once told (may be empty).
    void setWake(std::function<void()> callback) { wake = std::move(callback); }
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
    void shutdown(FrameCanvas& canvas);

    IScene* scene() const noexcept { return current.get(); }
    // This editor's camera and screen, over the plug-in's context.
    EditorView& editorView() noexcept { return view; }
    // The scene's request for a drag out of the window, once; empty for none.
    std::string takeDragFile() { return current != nullptr ? current->takeDragFile() : std::string(); }
    std::size_t queuedHostEvents() const noexcept { return hostKeys.size(); }

private:
    // A change of the choices loses the picture; it and the other changes
    // every editor shows wake a sleeping editor.
    struct ChoicesListener final : IChoiceObserver {
        explicit ChoicesListener(SceneDriver& driver) noexcept : driver(&driver) {}
        void onChoicesChanged(const ChoiceModel&) override {
            driver->invalidate();
            if (driver->wake) driver->wake();
        }
        // The comparison of what is shown finds what changed.
        void onShownChanged() override {
            if (driver->wake) driver->wake();
        }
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
    Shown shown(const FrameCanvas& canvas) const;
    void dispatch(FrameCanvas& canvas, const sf::Event& event);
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
    std::function<void()> wake;
    ChoicesListener listener{*this};
    bool listening = false;  // registered with the choices, while a scene exists
};

}  // namespace vl
