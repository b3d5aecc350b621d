#pragma once

#include <vector>

#include "HostEventList.h"
#include "HostObject.h"
#include "HostParameterChanges.h"
#include "vst3/vst/IAudioProcessor.h"

namespace vl::host {

// Everything one processing call needs: a stereo output (and optionally a
// stereo input), input and output event lists with a capacity, input
// parameter changes (some queues of some points each) and an output for
// them, and a process context. All storage is made up front; calling
// process allocates nothing on the host's side.
class ProcessBlock {
public:
    explicit ProcessBlock(Steinberg::int32 maxSamples = 512, int eventCapacity = 128, int parameterQueues = 64,
                          int pointsPerQueue = 64);

    // Clears the output list and calls process with `numSamples` samples.
    Steinberg::tresult process(Steinberg::Vst::IAudioProcessor& processor, Steinberg::int32 numSamples);
    // The first half of process: the output list cleared and the data filled
    // in, ready to hand to the processor; advance() then moves the clock on.
    Steinberg::Vst::ProcessData& prepare(Steinberg::int32 numSamples);
    void advance() noexcept;

    HostEventList& input() noexcept { return *inputEvents.get(); }
    HostEventList& output() noexcept { return *outputEvents.get(); }
    // The changes handed to the next calls; like input(), kept until cleared.
    HostParameterChanges& parameters() noexcept { return *inputChanges.get(); }
    // What the processor wrote into the last call's output parameter changes.
    HostParameterChanges& outputParameters() noexcept { return *outputChanges.get(); }
    Steinberg::Vst::ProcessContext& context() noexcept { return processContext; }
    // Hands the processor an audio input bus too.
    void setAudioInput(bool present) noexcept { hasInput = present; }
    // Leaves the process context or an event list out of the next calls.
    void setContextPresent(bool present) noexcept { contextPresent = present; }
    void setEventListsPresent(bool inputList, bool outputList) noexcept {
        inputPresent = inputList;
        outputPresent = outputList;
    }
    float* outputChannel(int ch) noexcept { return outputs[static_cast<std::size_t>(ch)].data(); }
    float* inputChannel(int ch) noexcept { return inputs[static_cast<std::size_t>(ch)].data(); }
    Steinberg::Vst::ProcessData& lastData() noexcept { return data; }

private:
    Steinberg::int32 maxSamples;
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    float* inputPointers[2]{};
    float* outputPointers[2]{};
    Steinberg::Vst::AudioBusBuffers inputBus{};
    Steinberg::Vst::AudioBusBuffers outputBus{};
    Ref<HostEventList> inputEvents;
    Ref<HostEventList> outputEvents;
    Ref<HostParameterChanges> inputChanges;
    Ref<HostParameterChanges> outputChanges;
    Steinberg::Vst::ProcessContext processContext{};
    Steinberg::Vst::ProcessData data{};
    bool hasInput = false;
    bool contextPresent = true;
    bool inputPresent = true;
    bool outputPresent = true;
};

}  // namespace vl::host
