/*
 * Pushes mouse moves with distinct x values through one queue, so the text describing each polled
 * event shows which push it came from.
 */
#include <gtest/gtest.h>

#include "gui/QueueEventQueue.h"
#include "support/InputEvents.h"

namespace vl {
namespace {

sf::Event moved(int x) {
    sf::Event e{};
    e.type = sf::Event::MouseMoved;
    e.mouseMove = {x, 0};
    return e;
}

TEST(QueueEventQueue, FirstInFirstOutAndEmptyPollLeavesTheEventAlone) {
    QueueEventQueue queue;
    // An x of -1 is never pushed, so a failed poll that wrote to out would show.
    sf::Event out = moved(-1);
    EXPECT_FALSE(queue.pollEvent(out));
    EXPECT_EQ(test::describe(out), "MouseMoved(-1,0)");

    for (int x : {1, 2, 3}) queue.push(moved(x));
    ASSERT_TRUE(queue.pollEvent(out));
    EXPECT_EQ(test::describe(out), "MouseMoved(1,0)");
    // Pushed while 2 and 3 still wait, so it must come out last.
    queue.push(moved(4));
    for (const char* expected : {"MouseMoved(2,0)", "MouseMoved(3,0)", "MouseMoved(4,0)"}) {
        ASSERT_TRUE(queue.pollEvent(out));
        EXPECT_EQ(test::describe(out), expected);
    }
    EXPECT_FALSE(queue.pollEvent(out));
    EXPECT_EQ(test::describe(out), "MouseMoved(4,0)");
    EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace vl
