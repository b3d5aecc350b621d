#include "VSTProcessor.h"

#include <cstring>
#include <new>

#include "../module/PluginIds.h"
#include "NoteMessages.h"

namespace vl {

using namespace Steinberg;
using namespace Steinberg::Vst;

FUnknown* VSTProcessor::createInstance(void* /*context*/) noexcept {
    auto* processor = new (std::nothrow) VSTProcessor;
    return processor != nullptr ? static_cast<IAudioProcessor*>(processor) : nullptr;
}

tresult VSTProcessor::initialize(FUnknown* context) {
    processContextRequirements |=
        IProcessContextRequirements::kNeedProjectTimeMusic | IProcessContextRequirements::kNeedTempo;
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk) return result;
    try {
        setControllerClass(kControllerUID);
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        addEventInput(u"Event In", 16);
        addEventOutput(u"Event Out", 16);
    } catch (...) {
        removeAllBusses();
        return kOutOfMemory;
    }
    return kResultOk;
}

void VSTProcessor::receiveNotes(IMessage& message) noexcept {
    IAttributeList* attributes = message.getAttributes();
    if (attributes == nullptr) return;
    const void* data = nullptr;
    uint32 size = 0;
    if (attributes->getBinary(kNoteMessageAttr, data, size) != kResultOk) return;
    DecodedChord chord;
    if (!decodeEnvelope(data, size, chord)) return;
    handover.publish(chord.notes.data(), chord.count);
}

void VSTProcessor::receiveStop(IMessage& message) noexcept {
    IAttributeList* attributes = message.getAttributes();
    if (attributes == nullptr) return;
    const void* data = nullptr;
    uint32 size = 0;
    if (attributes->getBinary(kStopMessageAttr, data, size) != kResultOk || data == nullptr || size == 0) return;
    // A chord that arrived before this stop and still waits must not start
    // after it: replace it by the empty chord, which starts nothing.
    if (handover.pending()) handover.publish(nullptr, 0);
    stopPending.store(true, std::memory_order_release);
}

tresult VSTProcessor::notify(IMessage* message) {
    if (message == nullptr) return kInvalidArgument;
    if (const char* id = message->getMessageID(); id != nullptr) {
        if (std::strcmp(id, kNoteMessageId) == 0)
            receiveNotes(*message);
        else if (std::strcmp(id, kStopMessageId) == 0)
            receiveStop(*message);
    }
    return AudioEffect::notify(message);
}

// Events from "Event In" go out unchanged: bus, offset, type and payload.
void VSTProcessor::passThroughEvents(ProcessData& data) noexcept {
    if (data.inputEvents == nullptr || data.outputEvents == nullptr) return;
    const int32 count = data.inputEvents->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (data.inputEvents->getEvent(i, e) == kResultOk) data.outputEvents->addEvent(e);
    }
}

// The output bus stays as the host passed it unless the host also supplies input.
void VSTProcessor::copyAudio(ProcessData& data) noexcept {
    if (data.symbolicSampleSize != kSample32) return;
    if (data.numInputs < 1 || data.numOutputs < 1 || data.inputs == nullptr || data.outputs == nullptr) return;
    const AudioBusBuffers& in = data.inputs[0];
    AudioBusBuffers& out = data.outputs[0];
    if (in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr) return;
    const auto bytes = static_cast<std::size_t>(data.numSamples) * sizeof(Sample32);
    for (int32 ch = 0; ch < out.numChannels && ch < in.numChannels; ++ch) {
        const Sample32* src = in.channelBuffers32[ch];
        Sample32* dst = out.channelBuffers32[ch];
        if (src != nullptr && dst != nullptr && src != dst) std::memmove(dst, src, bytes);
    }
}

// Four stages, all at the start of the block: a pending stop's note-offs,
// the passed-through input events, the old chord's note-offs and the new
// chord's note-ons, then the audio copy.
tresult VSTProcessor::process(ProcessData& data) {
    // Without a context or samples nothing is emitted: pending work waits.
    if (data.processContext == nullptr || data.numSamples <= 0) return kResultOk;

    // Without an output list no event can be emitted either, so a pending
    // stop or chord waits for the next call that has one.
    if (IEventList* out = data.outputEvents; out != nullptr) {
        if (stopPending.exchange(false, std::memory_order_acq_rel)) notePlayer.stopAll(*out);
        passThroughEvents(data);
        if (const ChordHandover::Chord* chord = handover.take(); chord != nullptr)
            notePlayer.playChord(*out, chord->notes.data(), chord->count);
    }

    copyAudio(data);
    return kResultOk;
}

}  // namespace vl
