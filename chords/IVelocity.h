#pragma once

#include <cstdint>

namespace vl {

// A source of note velocities within an adjustable range.
class IVelocity {
public:
    virtual ~IVelocity() = default;
    virtual std::uint8_t nextVelocity() = 0;
    virtual void setMaxVelocity(std::uint8_t value) = 0;
    virtual void setMinVelocity(std::uint8_t value) = 0;
    virtual std::uint8_t getMaxVelocity() const = 0;
    virtual std::uint8_t getMinVelocity() const = 0;
};

}  // namespace vl
