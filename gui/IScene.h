#pragma once

#include <string>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>

namespace vl {

// What the editor window shows and the first stop of every input event.
// The view's scene driver calls init once, then per frame handleEvent for
// each queued event, update and draw, and shutdown before it goes.
//
// [main] Every operation runs on the host's UI thread, inside a timer tick.
class IScene {
public:
    virtual ~IScene() = default;
    virtual void init(sf::RenderTarget& target) = 0;
    virtual void shutdown(sf::RenderTarget& target) = 0;
    virtual void draw(sf::RenderTarget& target) = 0;
    virtual void update(sf::RenderTarget& target, sf::Time elapsed) = 0;
    virtual void handleEvent(sf::RenderTarget& target, const sf::Event& event) = 0;
    // The file that an input gesture asked to drag out of the window, taken
    // once by the view, which then runs the drag; empty for none.
    virtual std::string takeDragFile() { return {}; }
};

}  // namespace vl
