#pragma once

#include <cstddef>
#include <deque>

#include "IEventQueue.h"

namespace vl {

// [main] An unbounded first-in-first-out queue of events: the X11 pump pushes,
// the frame polls. Nothing is merged or removed on the way.
class QueueEventQueue final : public IEventQueue {
public:
    bool pollEvent(sf::Event& event) override;
    void push(const sf::Event& event) { events.push_back(event); }
    std::size_t size() const noexcept { return events.size(); }
    void clear() noexcept { events.clear(); }

private:
    std::deque<sf::Event> events;
};

}  // namespace vl
