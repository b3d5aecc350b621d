/*
 * Wires a fixed set of buffers, event lists and parameter changes into the ProcessData of one
 * processing call. The constructor allocates and links them once; prepare() rebuilds the data from
 * the presence flags, and advance() moves the sample clock past the block. process() runs
 * prepare(), the processor and advance() in that order, so the processor sees the position of the
 * block's first sample. Input lists carry over between calls until the caller clears them.
 */
#include "ProcessBlock.h"

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

ProcessBlock::ProcessBlock(int32 max, int eventCapacity, int parameterQueues, int pointsPerQueue)
    : maxSamples(max > 0 ? max : 1),
      inputEvents(Ref<HostEventList>::adopt(new HostEventList(eventCapacity))),
      outputEvents(Ref<HostEventList>::adopt(new HostEventList(eventCapacity))),
      inputChanges(Ref<HostParameterChanges>::adopt(new HostParameterChanges(parameterQueues, pointsPerQueue))),
      outputChanges(Ref<HostParameterChanges>::adopt(new HostParameterChanges(parameterQueues, pointsPerQueue))) {
    for (int ch = 0; ch < 2; ++ch) {
        inputs[ch].assign(static_cast<std::size_t>(maxSamples), 0.0f);
        outputs[ch].assign(static_cast<std::size_t>(maxSamples), 0.0f);
        inputPointers[ch] = inputs[ch].data();
        outputPointers[ch] = outputs[ch].data();
    }
    // The buses hold pointers into this object's own arrays, and the vectors are not resized
    // afterwards, so the addresses stay valid for every call.
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputPointers;
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputPointers;
    processContext.sampleRate = 48000.0;
    processContext.tempo = 120.0;
    processContext.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
}

ProcessData& ProcessBlock::prepare(int32 numSamples) {
    outputEvents->clear();
    outputChanges->clear();
    data = ProcessData{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    // Capped at the buffer length: with 512 allocated, a request for 600 hands over 512, and
    // advance() then adds 512 too.
    data.numSamples = numSamples < maxSamples ? numSamples : maxSamples;
    data.numInputs = hasInput ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = hasInput ? &inputBus : nullptr;
    data.outputs = &outputBus;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = inputPresent ? inputEvents.get() : nullptr;
    data.outputEvents = outputPresent ? outputEvents.get() : nullptr;
    data.processContext = contextPresent ? &processContext : nullptr;
    return data;
}

void ProcessBlock::advance() noexcept {
    // Without a context the processor was shown no clock, so the position stands still.
    if (contextPresent && data.numSamples > 0) {
        processContext.projectTimeSamples += data.numSamples;
        processContext.continousTimeSamples += data.numSamples;
    }
}

tresult ProcessBlock::process(IAudioProcessor& processor, int32 numSamples) {
    const tresult result = processor.process(prepare(numSamples));
    advance();
    return result;
}

}  // namespace vl::host
