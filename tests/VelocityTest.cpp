/*
 * Runs a seeded velocity generator beside a std::mt19937 with the same seed, so that range, draw
 * count and sequence are compared with a known source. The bounds start at 63 and 127, and each
 * setter can change what later draws return. Later checks in a test therefore depend on the setter
 * calls and draws before them.
 */
#include <gtest/gtest.h>

#include <random>

#include "chords/RandomVelocityRange.h"

namespace vl {
namespace {

TEST(RandomVelocityRange, DrawsBothBoundsFromMt19937) {
    RandomVelocityRange velocity(12345u);
    EXPECT_EQ(velocity.getMinVelocity(), 63);
    EXPECT_EQ(velocity.getMaxVelocity(), 127);
    std::mt19937 reference(12345u);
    bool sawLowest = false;
    bool sawHighest = false;
    for (int i = 0; i < 5000; ++i) {
        const std::uint8_t v = velocity.nextVelocity();
        // The span is 127 - 63 + 1 = 65 values, so remainder 0 gives 63 and remainder 64 gives
        // 127.
        EXPECT_EQ(v, 63 + reference() % 65);
        ASSERT_GE(v, 63);
        ASSERT_LE(v, 127);
        sawLowest |= v == 63;
        sawHighest |= v == 127;
    }
    EXPECT_TRUE(sawLowest);
    EXPECT_TRUE(sawHighest) << "the maximum the editor shows is played";
}

TEST(RandomVelocityRange, EqualBoundsStillAdvanceTheGenerator) {
    RandomVelocityRange velocity(7u);
    velocity.setMinVelocity(100);
    velocity.setMaxVelocity(100);
    std::mt19937 reference(7u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(velocity.nextVelocity(), 100);
    // The three draws with equal bounds used up three outputs, so the fourth draw must match the
    // fourth output, taken modulo 101 for 0 to 100.
    reference.discard(3);
    velocity.setMinVelocity(0);
    EXPECT_EQ(velocity.nextVelocity(), reference() % 101);
}

TEST(RandomVelocityRange, SettersKeepTheBoundsOrdered) {
    struct Step {
        bool setMax;
        int value;
        int min;
        int max;
    };
    // Steps build on each other: a maximum of 10 under a minimum of 63 stops at 63.
    const Step steps[] = {
        {true, 200, 63, 127}, {true, 10, 63, 63},  {true, 127, 63, 127},   {false, 130, 127, 127},
        {false, 0, 0, 127},   {true, 126, 0, 126}, {false, 126, 126, 126},
    };
    RandomVelocityRange velocity(1u);
    for (const Step& s : steps) {
        if (s.setMax)
            velocity.setMaxVelocity(static_cast<std::uint8_t>(s.value));
        else
            velocity.setMinVelocity(static_cast<std::uint8_t>(s.value));
        EXPECT_EQ(velocity.getMinVelocity(), s.min) << (s.setMax ? "max " : "min ") << s.value;
        EXPECT_EQ(velocity.getMaxVelocity(), s.max) << (s.setMax ? "max " : "min ") << s.value;
    }
}

TEST(RandomVelocityRange, SameSeedSameSequenceAndBothEndsCanBeDrawn) {
    RandomVelocityRange a(99u);
    RandomVelocityRange b(99u);
    a.setMinVelocity(0);
    b.setMinVelocity(0);
    // The minimum goes down first, since a maximum of 2 would otherwise be held at 63.
    a.setMaxVelocity(2);
    b.setMaxVelocity(2);
    bool zero = false;
    bool two = false;
    for (int i = 0; i < 100; ++i) {
        const auto v = a.nextVelocity();
        EXPECT_EQ(v, b.nextVelocity());
        ASSERT_LE(v, 2);
        zero |= v == 0;
        two |= v == 2;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(two);
}

}  // namespace
}  // namespace vl
