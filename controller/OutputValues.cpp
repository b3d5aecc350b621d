/*
 * Finds a parameter by its id and uses its offset in the parameter list as the index of its value,
 * so both vectors must keep the same length and order.
 */
#include "OutputValues.h"

namespace vl {

const OutputParameter* OutputValues::find(std::uint32_t id) const noexcept {
    for (const OutputParameter& s : parameters)
        if (s.id == id) return &s;
    return nullptr;
}

bool OutputValues::receive(std::uint32_t id, double normalized) noexcept {
    const OutputParameter* s = find(id);
    // NaN fails both comparisons, so the negated test refuses it too.
    if (s == nullptr || !(normalized >= 0.0 && normalized <= 1.0)) return false;
    std::uint32_t& value = values[static_cast<std::size_t>(s - parameters.data())];
    const std::uint32_t step = s->plain(normalized);
    // A repeated step still returns true but leaves the revision alone.
    if (value != step) {
        value = step;
        ++changes;
    }
    return true;
}

std::uint32_t OutputValues::value(std::uint32_t id) const noexcept {
    const OutputParameter* s = find(id);
    return s != nullptr ? values[static_cast<std::size_t>(s - parameters.data())] : 0;
}

void OutputValues::reset() noexcept {
    for (std::uint32_t& v : values) {
        // Raises the revision once per nonzero value; when all are 0 already, it stays.
        if (v != 0) ++changes;
        v = 0;
    }
}

}  // namespace vl
