#pragma once

#include "IConfigLoader.h"

namespace vl {

// The loader on the JSON library. It holds no state: make one per load.
class JsonConfigLoader final : public IConfigLoader {
public:
    std::string loadScaleName(const char* text, std::size_t length) override;
    bool loadChordLibrary(const char* text, std::size_t length, ChordLibrary& library) override;
    bool loadChordLibrary(const Json& document, ChordLibrary& library) override;
    bool loadChordGroups(const char* text, std::size_t length, std::vector<ChordGroup>& groups) override;
    bool loadChordGroups(const Json& document, std::vector<ChordGroup>& groups) override;
    bool loadLayout(const char* text, std::size_t length, std::vector<LayoutInterval>& layout) override;
    bool loadLayout(const Json& document, std::vector<LayoutInterval>& layout) override;
    bool loadSizes(const char* text, std::size_t length, BoxSizes& sizes) override;
    bool loadSizes(const Json& document, BoxSizes& sizes) override;
    bool loadGroupStyles(const char* text, std::size_t length, GroupStyleMap& styles) override;
    bool loadGroupStyles(const Json& document, GroupStyleMap& styles) override;

    // Strict JSON of exactly `length` bytes (no comments); raises parse errors.
    static Json parse(const char* text, std::size_t length);
    // RRGGBBAA as the standard base-16 unsigned conversion reads it: leading
    // space and 0x skipped, digits up to the first other character, the low
    // 32 bits kept. Raises std::invalid_argument without digits.
    static sf::Color parseColor(const std::string& text);
};

}  // namespace vl
