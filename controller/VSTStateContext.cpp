#include "VSTStateContext.h"

#include <exception>

namespace vl {
namespace {

std::vector<ScaleShape> shapesOf(const DocumentSet& documents) {
    // The compiled-in shapes are loaded once per process.
    return &documents == &compiledInDocuments() ? compiledInScaleShapes() : loadScaleShapes(documents);
}

}  // namespace

VSTStateContext::VSTStateContext(const DocumentSet& documents) : config(documents), choices(shapesOf(documents)) {
    config.loadDefaults();
}

StateCheck VSTStateContext::restoreState(const void* bytes, std::size_t size) {
    ChoiceState decoded;
    StateCheck check = choices.decode(bytes, size, decoded);
    if (!check) return check;
    if (decoded.scale != config.scaleIndex) {
        try {
            config.selectScale(decoded.scale);
        } catch (const std::exception& e) {
            return {StateCheck::kOutOfRange, std::string("the state's scale cannot be loaded: ") + e.what()};
        }
    }
    choices.replace(std::move(decoded));
    return check;
}

}  // namespace vl
