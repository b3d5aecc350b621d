// The read-only output parameters: values the processor reports to the
// controller through the host, written into a block's
// outputParameterChanges and handed by the host to the controller's
// setParamNormalized. Each is hidden from the user's parameter lists and
// takes whole steps: plain value v of a parameter with n steps travels as
// v / n.
//
// Both halves name them by the same table of parameters: the processor writes
// (OutputParameterWriter), the controller reports their infos to the host
// and keeps the values it receives for the editor (controller/OutputValues).
#pragma once

#include <cstdint>

namespace vl {

struct OutputParameter {
    std::uint32_t id;
    std::uint32_t stepCount;  // at least 1
    const char* title;        // UTF-8, for a host's lists

    double normalized(std::uint32_t plain) const noexcept {
        return plain >= stepCount ? 1.0 : static_cast<double>(plain) / static_cast<double>(stepCount);
    }
    // The step nearest to a normalized value; 0 for one below 0 or NaN.
    std::uint32_t plain(double normalized) const noexcept {
        if (!(normalized > 0.0)) return 0;
        if (normalized >= 1.0) return stepCount;
        return static_cast<std::uint32_t>(normalized * stepCount + 0.5);
    }
};

}  // namespace vl
