// The values of the processor's output parameters as the host last handed
// them to the controller, for the editor to show: the saved chord that
// sounds, follow mode's state. Each is a whole number of steps, 0 until
// the host hands one; every change raises the revision.
//
// [main] Used only on the controller's thread. No VST 3 types.
#pragma once

#include <cstdint>
#include <vector>

#include "processor/OutputParameters.h"

namespace vl {

class OutputValues {
public:
    explicit OutputValues(std::vector<OutputParameter> parameterList)
        : parameters(std::move(parameterList)), values(parameters.size(), 0) {}

    std::size_t count() const noexcept { return parameters.size(); }
    const OutputParameter& parameter(std::size_t index) const { return parameters.at(index); }
    // The output parameter of this id, or null when it is none of these.
    const OutputParameter* find(std::uint32_t id) const noexcept;

    // Takes a normalized value (0..1) the host hands on; false, changing
    // nothing, for an id of none of these or a value outside 0..1 or NaN.
    bool receive(std::uint32_t id, double normalized) noexcept;
    // The step of parameter `id`; 0 for an id of none of these.
    std::uint32_t value(std::uint32_t id) const noexcept;
    // Every value back to 0 (the processor is gone or starts again).
    void reset() noexcept;
    std::uint64_t revision() const noexcept { return changes; }

private:
    std::vector<OutputParameter> parameters;
    std::vector<std::uint32_t> values;
    std::uint64_t changes = 0;
};

}  // namespace vl
