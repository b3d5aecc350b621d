/*
 * Fills the configuration record from JSON documents and switches it between scales. loadDefaults
 * must run first, because it alone loads the chord library and the theme's styles, which later
 * scale switches reuse. Both paths read a scale through loadScale and check it with validateScale.
 * The revision rises only after a load has passed, so a changed number means a complete new state.
 */
#include "ConfigData.h"

#include "ConfigError.h"
#include "JsonConfigLoader.h"

namespace vl {
namespace {

IConfigLoader::Json parse(const DocumentText& document) {
    return JsonConfigLoader::parse(document.text, document.size);
}

// What a scale document contributes to the record. The sizes start from
// the current ones: a scale without "sizes" keeps them.
struct ScaleParts {
    std::vector<LayoutInterval> layout;
    std::vector<ChordGroup> chordGroups;
    BoxSizes sizes;
    std::string name;
};

// Returns the parts by value and touches no record, so an exception while reading leaves the
// caller's data as it was. A document without a name ends in such an exception.
ScaleParts loadScale(const DocumentText& document, const BoxSizes& currentSizes) {
    const IConfigLoader::Json scale = parse(document);
    ScaleParts parts{{}, {}, currentSizes, {}};
    JsonConfigLoader loader;
    loader.loadLayout(scale, parts.layout);
    loader.loadChordGroups(scale, parts.chordGroups);
    loader.loadSizes(scale, parts.sizes);
    parts.name = scale.at("name").get<std::string>();
    return parts;
}

}  // namespace

// Keeps only the address of the documents, so they must outlive every later load.
ConfigData::ConfigData(const DocumentSet& documents) : source(&documents) {
    chordLibrary.max_load_factor(1.0f);
    groupStyles.max_load_factor(1.0f);
}

// Works on the record itself: if loading or validation throws, the old contents are already gone
// and the revision stays as it was.
void ConfigData::loadDefaults() {
    chordLibrary.clear();
    layout.clear();
    chordGroups.clear();
    // Reset before loadScale, which takes the current sizes as its starting point; otherwise those
    // of an earlier scale would carry over.
    sizes = BoxSizes{};
    groupStyles.clear();
    scaleName.clear();
    scaleIndex = 0;

    // Each document is parsed once and handed to the loaders in its parsed form.
    JsonConfigLoader loader;
    loader.loadChordLibrary(parse(source->chordLibrary), chordLibrary);  // early stops keep what loaded
    ScaleParts scale = loadScale(source->scales[0], sizes);
    layout = std::move(scale.layout);
    chordGroups = std::move(scale.chordGroups);
    sizes = scale.sizes;
    // Must come before validateScale, which looks up a style for each chord group.
    loader.loadGroupStyles(parse(source->theme), groupStyles);
    scaleName = std::move(scale.name);
    validateScale(scaleName, layout, chordGroups, sizes, groupStyles);
    ++revision;
}

void ConfigData::selectNextScale() {
    // The step after the last document goes back to index 0.
    selectScale(scaleIndex + 1 < static_cast<std::int32_t>(kScaleDocumentCount) ? scaleIndex + 1 : 0);
}

void ConfigData::selectScale(std::int32_t next) {
    if (next < 0 || next >= static_cast<std::int32_t>(kScaleDocumentCount))
        throw ConfigError("there is no scale document " + std::to_string(next));
    // Everything is loaded aside and swapped in only once it is known good.
    ScaleParts scale = loadScale(source->scales[static_cast<std::size_t>(next)], sizes);
    // Checked against the styles already loaded, as a scale switch does not read the theme again.
    validateScale(scale.name, scale.layout, scale.chordGroups, scale.sizes, groupStyles);

    // Swaps and plain assignments do not throw, so from here the switch runs to its end and index,
    // layout, groups and name stay in step.
    scaleIndex = next;
    layout.swap(scale.layout);
    chordGroups.swap(scale.chordGroups);
    sizes = scale.sizes;
    scaleName.swap(scale.name);
    ++revision;
}

// Throws at the first broken rule and changes nothing. Passing means that default layers, chord
// boxes below chordBoxCount and style names can be looked up without further checks.
void validateScale(const std::string& scaleName, const std::vector<LayoutInterval>& layout,
                   const std::vector<ChordGroup>& groups, const BoxSizes& sizes, const GroupStyleMap& styles) {
    const std::string where = "scale document \"" + scaleName + "\": ";
    // Blocks name a layout position and a chord group with one byte each.
    if (layout.size() > kMaxLayoutPositions)
        throw ConfigError(where + "the layout has " + std::to_string(layout.size()) + " positions, at most " +
                          std::to_string(kMaxLayoutPositions) + " are possible");
    if (groups.size() > kMaxChordGroups)
        throw ConfigError(where + "the document has " + std::to_string(groups.size()) + " chord groups, at most " +
                          std::to_string(kMaxChordGroups) + " are possible");
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // With 3 groups the valid layers are 0 to 2; with no groups, a single layout entry is
        // enough to fail.
        if (layout[i].defaultLayer >= groups.size())
            throw ConfigError(where + "layout entry " + std::to_string(i) + " starts on chord group " +
                              std::to_string(layout[i].defaultLayer) + ", but the document has " +
                              std::to_string(groups.size()) + " chord groups");
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ChordGroup& group = groups[g];
        // Longer stacks pass: with a count of 10, 12 boxes are accepted and 9 are not.
        if (group.chordStack.size() < sizes.chordBoxCount)
            throw ConfigError(where + "chord group " + std::to_string(g) + " \"" + group.name + "\" has " +
                              std::to_string(group.chordStack.size()) + " chord boxes, " +
                              std::to_string(sizes.chordBoxCount) + " are needed");
        if (styles.count(group.name) == 0)
            throw ConfigError(where + "chord group " + std::to_string(g) + " \"" + group.name +
                              "\" has no style in the theme");
    }
}

}  // namespace vl
