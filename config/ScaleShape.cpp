/*
 * Reduces each scale document to the few facts a saved state is checked against, using the same
 * loaders as the configuration and discarding the rest. Shapes keep the order of the documents, so
 * a scale index fits both. An error in any document abandons the whole list.
 */
#include "ScaleShape.h"

#include "BoxSizes.h"
#include "ChordGroup.h"
#include "JsonConfigLoader.h"
#include "LayoutInterval.h"

namespace vl {

std::vector<ScaleShape> loadScaleShapes(const DocumentSet& documents) {
    std::vector<ScaleShape> shapes;
    shapes.reserve(documents.scales.size());
    for (const DocumentText& document : documents.scales) {
        // Parsed once and shared by the three loads below.
        const IConfigLoader::Json scale = JsonConfigLoader::parse(document.text, document.size);
        JsonConfigLoader loader;
        std::vector<LayoutInterval> layout;
        std::vector<ChordGroup> groups;
        BoxSizes sizes;  // a scale without "sizes" keeps the built-in ones, as the configuration does
        loader.loadLayout(scale, layout);
        loader.loadChordGroups(scale, groups);
        loader.loadSizes(scale, sizes);
        ScaleShape shape;
        shape.groupCount = static_cast<std::uint32_t>(groups.size());
        shape.chordBoxCount = sizes.chordBoxCount;
        for (const LayoutInterval& position : layout) shape.defaultGroups.push_back(position.defaultLayer);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

const std::vector<ScaleShape>& compiledInScaleShapes() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const std::vector<ScaleShape> shapes = loadScaleShapes(compiledInDocuments());
    return shapes;
}

}  // namespace vl
