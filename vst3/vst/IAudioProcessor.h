// Audio processing: set-up, bus arrangements and the per-block call.
#pragma once

#include <cstddef>

#include "../base/FUnknown.h"
#include "IEventList.h"
#include "IParameterChanges.h"
#include "ProcessContext.h"
#include "SpeakerArrangement.h"

namespace Steinberg::Vst {

// ProcessSetup and ProcessData hold the mode and sample size as plain int32, so these enumerators
// convert in freely, while the way back needs a cast and a check for other values.
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ComponentFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };
constexpr uint32 kNoTail = 0;
// The largest uint32, so it works as a marker and not as a length: adding even one sample to it
// wraps to 0, which is kNoTail. Compare against it before doing arithmetic on a tail.
constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

// Fixed by setupProcessing before processing starts; maxSamplesPerBlock is then the upper bound
// for ProcessData::numSamples, so buffers can be sized once.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    // With 64 bits, only channels 0 to 63 can be flagged. Build the mask with a 64-bit shift;
    // channels 0 and 1 silent gives 0x3.
    uint64 silenceFlags;  // bit n set: channel n is silent
    // Both pointers share the same eight bytes and nothing here says which is live.
    // ProcessData::symbolicSampleSize decides: kSample32 selects channelBuffers32, kSample64
    // selects channelBuffers64.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    // Applies to every channel buffer of the call. It may be 0 when the host only wants to deliver
    // parameter changes, so don't assume there is audio to read or write.
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    // An array of numInputs entries, one per bus and not per channel; each entry carries its own
    // channel count.
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;         // optional
    IEventList* outputEvents;        // optional
    ProcessContext* processContext;  // optional
};

// Slot numbers start at 3 because FUnknown's three methods come first. Callers reach methods by
// position, so reordering them, or declaring a virtual destructor here, would send calls to the
// wrong function.
class IAudioProcessor : public FUnknown {
public:
    VL_DECLARE_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;                                          // slot 3
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;  // slot 4
    // The answer is a tresult, where kResultTrue is 0, so compare it explicitly instead of testing
    // it as a bool.
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;                             // slot 5
    virtual uint32 getLatencySamples() = 0;                                                         // slot 6
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;                                       // slot 7
    virtual tresult setProcessing(TBool state) = 0;                                                 // slot 8
    virtual tresult process(ProcessData& data) = 0;                                                 // slot 9
    virtual uint32 getTailSamples() = 0;                                                            // slot 10
};

class IProcessContextRequirements : public FUnknown {
public:
    VL_DECLARE_IID(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

    // These bits are numbered independently of ProcessContext::StatesAndFlags. Tempo is bit 6 here
    // but bit 10 there, and bit 10 here asks for the transport state, so one mask can't be tested
    // with the other's names.
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };

    virtual uint32 getProcessContextRequirements() = 0;  // slot 3
};

static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4 && offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
              offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16 &&
              offsetof(AudioBusBuffers, channelBuffers64) == 16);
// Five int32 fields take 20 bytes, padding moves the first pointer to 24, and seven 8-byte
// pointers end at 80. The check therefore holds only for 64-bit targets.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4 && offsetof(ProcessData, numSamples) == 8 &&
              offsetof(ProcessData, numInputs) == 12 && offsetof(ProcessData, numOutputs) == 16 &&
              offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 && offsetof(ProcessData, processContext) == 72);

}  // namespace Steinberg::Vst
