/*
 * Fills the bus lists inherited from Component and answers the host's questions about
 * arrangements, sample size and processing set-up. The add methods share one helper that appends
 * the bus, then set the field particular to its media type: the arrangement for audio, the channel
 * count for events. What the host passes to setupProcessing is kept in processSetup, where derived
 * classes read it. Interface queries are tried here first and then handed down to Component.
 */
#include "AudioEffect.h"

namespace Steinberg::Vst {
namespace {

// The reference points into the vector, so a later add to the same list may leave it dangling. The
// new bus starts inactive whatever its flags say; activateBus changes that.
Bus& addBus(BusList& list, const char16* name, MediaType type, BusDirection dir, BusType busType, uint32 flags) {
    Bus bus;
    // A std::u16string must not be built from a null pointer, so a missing name becomes an empty
    // one.
    bus.name = name != nullptr ? name : u"";
    bus.mediaType = type;
    bus.direction = dir;
    bus.busType = busType;
    bus.flags = flags;
    list.push_back(std::move(bus));
    return list.back();
}

}  // namespace

// Gives getProcessSetup usable values before the host has called setupProcessing.
AudioEffect::AudioEffect() noexcept : processSetup{kRealtime, kSample32, 1024, 44100.0} {}

Bus& AudioEffect::addAudioInput(const char16* name, SpeakerArrangement arr, BusType busType, uint32 flags) {
    Bus& bus = addBus(audioInputs, name, kAudio, kInput, busType, flags);
    bus.arrangement = arr;
    return bus;
}

Bus& AudioEffect::addAudioOutput(const char16* name, SpeakerArrangement arr, BusType busType, uint32 flags) {
    Bus& bus = addBus(audioOutputs, name, kAudio, kOutput, busType, flags);
    bus.arrangement = arr;
    return bus;
}

Bus& AudioEffect::addEventInput(const char16* name, int32 channels, BusType busType, uint32 flags) {
    Bus& bus = addBus(eventInputs, name, kEvent, kInput, busType, flags);
    bus.channelCount = channels;
    return bus;
}

Bus& AudioEffect::addEventOutput(const char16* name, int32 channels, BusType busType, uint32 flags) {
    Bus& bus = addBus(eventOutputs, name, kEvent, kOutput, busType, flags);
    bus.channelCount = channels;
    return bus;
}

// Every check comes before the first write, so a refused call changes no bus. Fewer arrangements
// than buses are accepted: with two inputs, numIns = 1 sets the first and leaves the second alone,
// while numIns = 3 gives kResultFalse.
tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) {
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    if (numIns > static_cast<int32>(audioInputs.size()) || numOuts > static_cast<int32>(audioOutputs.size()))
        return kResultFalse;
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) return kInvalidArgument;
    for (int32 i = 0; i < numIns; ++i) audioInputs[static_cast<std::size_t>(i)].arrangement = inputs[i];
    for (int32 i = 0; i < numOuts; ++i) audioOutputs[static_cast<std::size_t>(i)].arrangement = outputs[i];
    return kResultTrue;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    const BusList* list = getBusList(kAudio, dir);
    if (list == nullptr || index < 0 || index >= static_cast<int32>(list->size())) return kInvalidArgument;
    arr = (*list)[static_cast<std::size_t>(index)].arrangement;
    return kResultTrue;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

// Mode, block size and rate are taken over even when the sample size is refused; in that case
// symbolicSampleSize alone keeps its former value.
tresult AudioEffect::setupProcessing(ProcessSetup& setup) {
    processSetup.maxSamplesPerBlock = setup.maxSamplesPerBlock;
    processSetup.processMode = setup.processMode;
    processSetup.sampleRate = setup.sampleRate;
    // A virtual call, so a derived class that also accepts 64-bit samples only has to override
    // canProcessSampleSize.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
    processSetup.symbolicSampleSize = setup.symbolicSampleSize;
    return kResultOk;
}

tresult AudioEffect::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    VL_QUERY_INTERFACE(queryIid, obj, IAudioProcessor)
    VL_QUERY_INTERFACE(queryIid, obj, IProcessContextRequirements)
    return Component::queryInterface(queryIid, obj);
}

}  // namespace Steinberg::Vst
