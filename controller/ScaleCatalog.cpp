/*
 * Fills a table of scale names and default chords on first use by selecting one scale after
 * another in a private configuration, then answers both lookups from it.
 */
#include "ScaleCatalog.h"

#include "choices/ChoiceState.h"

namespace vl {

void ScaleCatalog::load() {
    if (loaded) return;
    // Set before the work, so a failed load is not tried again and its fallback names stay for
    // good.
    loaded = true;
    ConfigData config(documents);
    bool base = true;
    try {
        config.loadDefaults();
    } catch (...) {
        base = false;
    }
    for (std::size_t i = 0; i < kScaleDocumentCount; ++i) {
        names[i] = "Scale " + std::to_string(i + 1);
        if (!base) continue;
        try {
            config.selectScale(static_cast<std::int32_t>(i));
            if (i < shapes.size()) chords[i] = buildScaleChords(defaultBlocks(shapes[i]), config);
            names[i] = config.scaleName;
        } catch (...) {
            // A scale that cannot load keeps its number for a name and maps no key.
        }
    }
}

const std::string& ScaleCatalog::name(std::size_t scale) {
    load();
    return names.at(scale);
}

const ScaleChords& ScaleCatalog::defaultChords(std::size_t scale) {
    load();
    return chords.at(scale);
}

}  // namespace vl
