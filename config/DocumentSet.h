#pragma once

#include <array>
#include <cstddef>

namespace vl {

// A document as text and its exact byte length; no terminating zero is read.
struct DocumentText {
    const char* text = nullptr;
    std::size_t size = 0;
};

inline constexpr std::size_t kScaleDocumentCount = 4;

// The documents a configuration is loaded from.
struct DocumentSet {
    DocumentText chordLibrary;
    DocumentText theme;
    std::array<DocumentText, kScaleDocumentCount> scales;  // by scale index
};

// The documents compiled into the module: Major, Natural Minor, Harmonic
// Minor and Melodic Minor, in that order.
const DocumentSet& compiledInDocuments() noexcept;

}  // namespace vl
