// Loading of the configuration documents. Text forms take UTF-8 JSON and its
// exact byte length; document forms take an already parsed value.
//
// Errors are the JSON library's own (parse, missing key, wrong type) and the
// standard conversion errors of colour strings; no loader catches them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoxSizes.h"
#include "ChordDefinition.h"
#include "ChordGroup.h"
#include "GroupStyle.h"
#include "LayoutInterval.h"

namespace vl {

class IConfigLoader {
public:
    using Json = nlohmann::json;

    virtual ~IConfigLoader() = default;

    // The root member "name".
    virtual std::string loadScaleName(const char* text, std::size_t length) = 0;
    // Adds the "chordLibrary" entries; false when the load stopped early
    // (entries added before the stop remain). Existing entries are kept.
    virtual bool loadChordLibrary(const char* text, std::size_t length, ChordLibrary& library) = 0;
    virtual bool loadChordLibrary(const Json& document, ChordLibrary& library) = 0;
    // Appends the document's chord groups.
    virtual bool loadChordGroups(const char* text, std::size_t length, std::vector<ChordGroup>& groups) = 0;
    virtual bool loadChordGroups(const Json& document, std::vector<ChordGroup>& groups) = 0;
    // Appends the document's layout entries.
    virtual bool loadLayout(const char* text, std::size_t length, std::vector<LayoutInterval>& layout) = 0;
    virtual bool loadLayout(const Json& document, std::vector<LayoutInterval>& layout) = 0;
    // Overwrites the sizes from a "sizes" member; leaves them without one.
    virtual bool loadSizes(const char* text, std::size_t length, BoxSizes& sizes) = 0;
    virtual bool loadSizes(const Json& document, BoxSizes& sizes) = 0;
    // Adds the theme's styles for names not yet in the map.
    virtual bool loadGroupStyles(const char* text, std::size_t length, GroupStyleMap& styles) = 0;
    virtual bool loadGroupStyles(const Json& document, GroupStyleMap& styles) = 0;
};

}  // namespace vl
