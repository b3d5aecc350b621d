/*
 * Reduces each generator output to the current range by remainder; the setters clamp against each
 * other's bound, so the span is at least 1.
 */
#include "RandomVelocityRange.h"

#include <ctime>

namespace vl {

RandomVelocityRange::RandomVelocityRange() : RandomVelocityRange(static_cast<std::uint32_t>(std::time(nullptr))) {}

RandomVelocityRange::RandomVelocityRange(std::uint32_t seed) : generator(seed) {}

std::uint8_t RandomVelocityRange::nextVelocity() {
    const std::uint32_t x = static_cast<std::uint32_t>(generator());
    // For 63 to 127 the span is 65: x = 64 gives 127 and x = 65 gives 63 again.
    const std::uint32_t span = static_cast<std::uint32_t>(maxVelocity - minVelocity) + 1u;
    return static_cast<std::uint8_t>(minVelocity + x % span);
}

void RandomVelocityRange::setMaxVelocity(std::uint8_t value) {
    if (value > 127) value = 127;
    maxVelocity = value < minVelocity ? minVelocity : value;
}

// To raise a whole range, set the maximum first: going from 20..40 to 60..80, a minimum set first
// would stop at 40.
void RandomVelocityRange::setMinVelocity(std::uint8_t value) {
    minVelocity = value > maxVelocity ? maxVelocity : value;
}

}  // namespace vl
