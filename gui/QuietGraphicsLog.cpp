/*
 * Swaps the stream's buffer for none on construction and, if it did so, swaps it back on
 * destruction.
 */
#include "QuietGraphicsLog.h"

#include <iostream>

#include <SFML/System/Err.hpp>

namespace vl {

QuietGraphicsLog::QuietGraphicsLog() noexcept {
    try {
        std::streambuf* current = sf::err().rdbuf();
        if (current == nullptr || current == std::cerr.rdbuf()) return;
        // Without a buffer the stream goes bad and drops what is written.
        saved = sf::err().rdbuf(nullptr);
        quiet = true;
    } catch (...) {
    }
}

QuietGraphicsLog::~QuietGraphicsLog() {
    if (!quiet) return;
    try {
        sf::err().rdbuf(saved);
    } catch (...) {
    }
}

}  // namespace vl
