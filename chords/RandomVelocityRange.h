#pragma once

#include <random>

#include "IVelocity.h"

namespace vl {

// Velocities drawn from MT19937: min + (x mod (max - min + 1)), both bounds
// included (63..127 with the defaults), so the maximum the editor shows is a
// velocity that is played. Every draw advances the generator exactly once.
// Keeps min <= max <= 127. [main] No locking.
class RandomVelocityRange final : public IVelocity {
public:
    // Seeded with the calendar time in whole seconds.
    RandomVelocityRange();
    explicit RandomVelocityRange(std::uint32_t seed);

    std::uint8_t nextVelocity() override;
    // Clamped to min..127.
    void setMaxVelocity(std::uint8_t value) override;
    // Clamped to at most max.
    void setMinVelocity(std::uint8_t value) override;
    std::uint8_t getMaxVelocity() const override { return maxVelocity; }
    std::uint8_t getMinVelocity() const override { return minVelocity; }

private:
    std::mt19937 generator;
    std::uint8_t maxVelocity = 127;
    std::uint8_t minVelocity = 63;
};

}  // namespace vl
