#pragma once

#include <stdexcept>

namespace vl {

// A document that parses but breaks what the editor relies on (a layer
// outside the group list, a short chord stack, a group without a style).
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vl
