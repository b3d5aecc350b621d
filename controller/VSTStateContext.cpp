#include "VSTStateContext.h"

#include <exception>

#include "processor/KeyOutputs.h"
#include "processor/LeadOutputs.h"
#include "processor/ProgressionOutputs.h"

namespace vl {
namespace {

std::vector<ScaleShape> shapesOf(const DocumentSet& documents) {
    // The compiled-in shapes are loaded once per process.
    return &documents == &compiledInDocuments() ? compiledInScaleShapes() : loadScaleShapes(documents);
}

// What the processor reports: the progression, the keys, the chords the lead places.
std::vector<OutputParameter> outputParameters() {
    std::vector<OutputParameter> all(kProgressionOutputs.begin(), kProgressionOutputs.end());
    all.insert(all.end(), kKeyOutputs.begin(), kKeyOutputs.end());
    all.insert(all.end(), kLeadOutputs.begin(), kLeadOutputs.end());
    return all;
}

}  // namespace

VSTStateContext::VSTStateContext(const DocumentSet& documents)
    : config(documents), choices(shapesOf(documents)), outputs(outputParameters()) {
    config.loadDefaults();
    choices.addObserver(&follower);
    follower.onChoicesChanged(choices);
}

VSTStateContext::~VSTStateContext() { choices.removeObserver(&follower); }

void VSTStateContext::Follower::onChoicesChanged(const ChoiceModel& model) {
    const ChoiceState& s = model.state();
    VoicingSettings& v = owner.voicingSettings;
    v.octave = s.octave;
    v.transpose = s.transpose;
    v.voicing = s.voicing;
    // The maximum first when it rises, so the source never clamps one bound by the other.
    if (s.velocityMax >= v.velocity.getMaxVelocity()) {
        v.velocity.setMaxVelocity(s.velocityMax);
        v.velocity.setMinVelocity(s.velocityMin);
    } else {
        v.velocity.setMinVelocity(s.velocityMin);
        v.velocity.setMaxVelocity(s.velocityMax);
    }
    if (s.scale != owner.config.scaleIndex) {
        try {
            owner.config.selectScale(s.scale);
        } catch (...) {
            // Only a scale that cannot load: the editor goes on with the loaded one.
        }
    }
}

bool VSTStateContext::selectScale(std::uint8_t scale) {
    if (scale >= choices.scaleShapes().size()) return false;
    try {
        if (scale != config.scaleIndex) config.selectScale(scale);
    } catch (...) {
        return false;
    }
    choices.setScale(scale);
    return true;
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
