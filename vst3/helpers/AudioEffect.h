// Base of an audio processor: audio and event buses, processing set-up and
// the process-context requirements.
#pragma once

#include "../vst/IAudioProcessor.h"
#include "Component.h"

namespace Steinberg::Vst {

// A derived class adds its buses and overrides process, which here only answers kNotImplemented.
// Several bases each bring their own FUnknown, so a direct cast to FUnknown would be ambiguous and
// queryInterface must name the base it goes through.
class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements {
public:
    AudioEffect() noexcept;

    // Use the returned reference at once: the next add to the same list may move the buses. Since
    // terminate clears the lists, buses have to be added again for another initialize.
    Bus& addAudioInput(const char16* name, SpeakerArrangement arr, BusType busType = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
    Bus& addAudioOutput(const char16* name, SpeakerArrangement arr, BusType busType = kMain,
                        uint32 flags = BusInfo::kDefaultActive);
    Bus& addEventInput(const char16* name, int32 channels = 16, BusType busType = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
    Bus& addEventOutput(const char16* name, int32 channels = 16, BusType busType = kMain,
                        uint32 flags = BusInfo::kDefaultActive);

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    // A processor that delays its output overrides this with the delay in samples.
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool /*state*/) override { return kNotImplemented; }
    tresult process(ProcessData& /*data*/) override { return kNotImplemented; }
    uint32 getTailSamples() override { return kNoTail; }

    // IProcessContextRequirements
    uint32 getProcessContextRequirements() override { return processContextRequirements; }

    tresult queryInterface(const TUID queryIid, void** obj) override;
    VL_REFCOUNT_METHODS(Component)
    VL_OBJ_METHODS(AudioEffect, Component)

    const ProcessSetup& getProcessSetup() const noexcept { return processSetup; }

protected:
    ProcessSetup processSetup;
    // Handed to the host unchanged, so a derived class sets its bits before the host asks. Zero
    // requests nothing from the process context.
    uint32 processContextRequirements = 0;
};

}  // namespace Steinberg::Vst
