#pragma once

#include <SFML/Window/Event.hpp>

namespace vl {

// [main] A source of editor input events, oldest first.
class IEventQueue {
public:
    virtual ~IEventQueue() = default;
    // Takes the oldest event into `event` and answers true; answers false and
    // leaves `event` alone when the queue is empty.
    virtual bool pollEvent(sf::Event& event) = 0;
};

}  // namespace vl
