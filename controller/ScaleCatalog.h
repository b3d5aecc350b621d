// Every scale of the documents as the settings need them: its name, for the
// Scale parameter's strings, and what its keys play in chords mode with the
// blocks a switch to it shows, for the processor to switch scale at once.
// Loaded once, on first use, from a configuration of its own.
//
// [main] Only on the controller's thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chords/KeyTableBuilder.h"
#include "config/ConfigData.h"

namespace vl {

class ScaleCatalog {
public:
    // `shapes` are the model's, by scale index; both outlive the catalog.
    ScaleCatalog(const DocumentSet& documents, const std::vector<ScaleShape>& shapes) noexcept
        : documents(documents), shapes(shapes) {}

    // The scale's name; "Scale N" (from 1) for one that cannot load.
    const std::string& name(std::size_t scale);
    // The scale's chords with every block on its first group; none mapped
    // for a scale that cannot load.
    const ScaleChords& defaultChords(std::size_t scale);

private:
    void load();

    const DocumentSet& documents;
    const std::vector<ScaleShape>& shapes;
    bool loaded = false;
    std::array<std::string, kScaleDocumentCount> names;
    std::array<ScaleChords, kScaleDocumentCount> chords{};
};

}  // namespace vl
