#include "ConfigData.h"

#include "ConfigError.h"
#include "JsonConfigLoader.h"

namespace vl {
namespace {

IConfigLoader::Json parse(const DocumentText& document) {
    return JsonConfigLoader::parse(document.text, document.size);
}

}  // namespace

ConfigData::ConfigData(const DocumentSet& documents) : source(&documents) {
    chordLibrary.max_load_factor(1.0f);
    groupStyles.max_load_factor(1.0f);
}

void ConfigData::loadDefaults() {
    chordLibrary.clear();
    layout.clear();
    chordGroups.clear();
    sizes = BoxSizes{};
    groupStyles.clear();
    scaleName.clear();
    scaleIndex = 0;

    // Each document is parsed once and handed to the loaders in its parsed form.
    JsonConfigLoader loader;
    loader.loadChordLibrary(parse(source->chordLibrary), chordLibrary);  // early stops keep what loaded
    const IConfigLoader::Json scale = parse(source->scales[0]);
    loader.loadLayout(scale, layout);
    loader.loadChordGroups(scale, chordGroups);
    loader.loadSizes(scale, sizes);
    loader.loadGroupStyles(parse(source->theme), groupStyles);
    scaleName = scale.at("name").get<std::string>();
    validateScale(scaleName, layout, chordGroups, sizes, groupStyles);
}

void ConfigData::selectNextScale() {
    const std::int32_t next = scaleIndex + 1 < static_cast<std::int32_t>(kScaleDocumentCount) ? scaleIndex + 1 : 0;
    const IConfigLoader::Json scale = parse(source->scales[static_cast<std::size_t>(next)]);

    // Everything is loaded aside and swapped in only once it is known good.
    std::vector<LayoutInterval> newLayout;
    std::vector<ChordGroup> newGroups;
    BoxSizes newSizes = sizes;  // not reset: a scale without "sizes" keeps the current ones
    JsonConfigLoader loader;
    loader.loadLayout(scale, newLayout);
    loader.loadChordGroups(scale, newGroups);
    loader.loadSizes(scale, newSizes);
    std::string newName = scale.at("name").get<std::string>();
    validateScale(newName, newLayout, newGroups, newSizes, groupStyles);

    scaleIndex = next;
    layout.swap(newLayout);
    chordGroups.swap(newGroups);
    sizes = newSizes;
    scaleName.swap(newName);
}

void validateScale(const std::string& scaleName, const std::vector<LayoutInterval>& layout,
                   const std::vector<ChordGroup>& groups, const BoxSizes& sizes, const GroupStyleMap& styles) {
    const std::string where = "scale document \"" + scaleName + "\": ";
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].defaultLayer >= groups.size())
            throw ConfigError(where + "layout entry " + std::to_string(i) + " starts on chord group " +
                              std::to_string(layout[i].defaultLayer) + ", but the document has " +
                              std::to_string(groups.size()) + " chord groups");
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const ChordGroup& group = groups[g];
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
