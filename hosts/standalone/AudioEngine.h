// The host's side of every processing call, whichever thread drives it:
// the process context with the transport the backend gives, the plug-in's
// event input and output, a count of the notes that sound (from the output
// stream), the copy of the output events that the printer shows, and the
// plug-in's output parameters on their way to its controller.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "SpscRing.h"
#include "WakePipe.h"
#include "hosts/common/MidiControllerMap.h"
#include "hosts/common/ProcessBlock.h"

namespace vl::host {

class AudioEngine {
public:
    static constexpr Steinberg::int32 kMaxBlock = 8192;  // larger driver blocks are processed in parts
    static constexpr int kEventCapacity = 512;
    // Controllers of one block: this many of them, each changing this often.
    static constexpr int kParameterQueues = 128;
    static constexpr int kPointsPerQueue = 256;
    static constexpr double kDefaultTempo = 120.0;
    using PrintRing = SpscRing<Steinberg::Vst::Event, 4096>;

    // Where the song is in a block, as the backend's transport says: rolling
    // or stopped, the frame, and the musical position and tempo when a
    // timebase gives them; without one the position is counted from frame 0
    // at the engine's tempo.
    struct Transport {
        bool rolling = false;
        std::int64_t frame = 0;
        bool musical = false;  // beats and tempo below are given
        double beats = 0.0;    // quarter notes from the start
        double tempo = 0.0;    // quarter notes a minute
        std::int32_t barBeats = 4;
        std::int32_t beatType = 4;
    };
    // An output parameter's value, handed from the audio thread to the main thread.
    struct OutputValue {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    explicit AudioEngine(Steinberg::Vst::IAudioProcessor& processor);

    // [main] While no thread is processing.
    void setSampleRate(double rate) noexcept;
    double sampleRate() const noexcept { return rate; }
    // [main] While no thread is processing: the tempo of a transport
    // without a timebase, in quarter notes a minute (--tempo).
    void setTempo(double bpm) noexcept { tempo = bpm; }
    double defaultTempo() const noexcept { return tempo; }
    // [main] While no thread is processing: the pipe that wakes the main
    // loop when a block leaves output values for the controller, so that
    // an editor asleep shows them at once (null: none).
    void setWake(const WakePipe* pipe) noexcept { wake = pipe; }
    // [main] Whether output events are copied to the print ring from now on.
    void setPrinting(bool on) noexcept { printing.store(on, std::memory_order_release); }
    PrintRing& printRing() noexcept { return ring; }
    // [any] Events the printer could not take because the ring was full.
    std::uint64_t droppedPrints() const noexcept { return dropped.load(std::memory_order_relaxed); }

    // [audio] The event input of the next block, cleared by the caller and
    // filled with events whose offsets lie inside that block.
    HostEventList& input() noexcept { return block.input(); }
    // [audio] The parameter changes of the next block, likewise.
    HostParameterChanges& parameters() noexcept { return block.parameters(); }
    // The plug-in's MIDI controller parameters: [main] read while no thread
    // is processing, [audio] looked up.
    MidiControllerMap& controllers() noexcept { return controllerMap; }
    // [audio] One processing call of 1 to kMaxBlock frames at the
    // transport's position; the block's output events are then in output().
    void processBlock(Steinberg::int32 frames, const Transport& transport) noexcept;
    // [main] Hands the output parameters' values written since the last call
    // to `take(id, value)`, oldest first.
    template <typename Take>
    void takeOutputValues(Take&& take) {
        OutputValue v{};
        while (outputValues.pop(v)) take(v.id, v.value);
    }
    const std::vector<Steinberg::Vst::Event>& output() noexcept { return block.output().all(); }

    // [main] From now on every block ends with a note-off, at its last
    // frame, for each note that still sounds.
    void releaseAll() noexcept { releasing.store(true, std::memory_order_release); }
    // [any] Blocks processed so far.
    std::uint64_t blocks() const noexcept { return blockCount.load(std::memory_order_acquire); }

private:
    static constexpr int kKeys = 16 * 128;

    void track(const Steinberg::Vst::Event& e) noexcept;
    void appendReleases(Steinberg::int32 frames) noexcept;
    void copyToPrinter() noexcept;

    Steinberg::Vst::IAudioProcessor& processor;
    ProcessBlock block;
    MidiControllerMap controllerMap;
    double rate = 48000.0;
    double tempo = kDefaultTempo;
    // Per channel and pitch: how many note-ons wait for their note-off,
    // and the id and velocity of the latest.
    std::array<std::uint8_t, kKeys> soundingCount{};
    std::array<std::int32_t, kKeys> soundingId{};
    std::array<float, kKeys> soundingVelocity{};
    std::atomic<bool> releasing{false};
    std::atomic<bool> printing{false};
    std::atomic<std::uint64_t> blockCount{0};
    std::atomic<std::uint64_t> dropped{0};
    PrintRing ring;
    SpscRing<OutputValue, 1024> outputValues;
    const WakePipe* wake = nullptr;
};

}  // namespace vl::host
