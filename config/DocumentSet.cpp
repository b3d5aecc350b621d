/*
 * Views the embedded document resources as text with a length and gathers them into one shared
 * set, built on the first call.
 */
#include "DocumentSet.h"

#include "resources/EmbeddedResources.h"

namespace vl {
namespace {

DocumentText textOf(const resources::Resource& r) noexcept { return {r.text(), r.size}; }

}  // namespace

const DocumentSet& compiledInDocuments() noexcept {
    // The order of the scales is their index.
    static const DocumentSet documents{
        textOf(resources::chordLibraryDocument),
        textOf(resources::themeDocument),
        {textOf(resources::majorScaleDocument), textOf(resources::naturalMinorScaleDocument),
         textOf(resources::harmonicMinorScaleDocument), textOf(resources::melodicMinorScaleDocument)},
    };
    return documents;
}

}  // namespace vl
