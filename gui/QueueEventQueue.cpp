/*
 * Hands out events oldest first; an empty queue leaves `event` untouched.
 */
#include "QueueEventQueue.h"

namespace vl {

bool QueueEventQueue::pollEvent(sf::Event& event) {
    if (events.empty()) return false;
    event = events.front();
    events.pop_front();
    return true;
}

}  // namespace vl
