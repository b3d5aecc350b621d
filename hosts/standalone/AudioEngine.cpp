/*
 * Drives the plug-in one block at a time: the caller fills the input, then processBlock writes the
 * transport into the block's context, calls the plug-in and works through what came out. Output
 * parameters go into a ring for the main thread, and output notes are counted per channel and
 * pitch, so that a release can end those still open. The counts belong to the processing thread.
 */
#include "AudioEngine.h"

#include <time.h>

namespace vl::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Channel 1, pitch 60 gives 1 * 128 + 60 = 188; -1 marks a note outside the tables, which track()
// ignores.
int keyOf(int channel, int pitch) noexcept {
    return channel >= 0 && channel < 16 && pitch >= 0 && pitch < 128 ? channel * 128 + pitch : -1;
}

std::int64_t monotonicNanoseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

AudioEngine::AudioEngine(IAudioProcessor& p)
    : processor(p), block(kMaxBlock, kEventCapacity, kParameterQueues, kPointsPerQueue) {
    setSampleRate(rate);
}

void AudioEngine::setSampleRate(double newRate) noexcept {
    rate = newRate > 0.0 ? newRate : 48000.0;
    ProcessContext& context = block.context();
    context.sampleRate = rate;
}

void AudioEngine::processBlock(int32 frames, const Transport& transport) noexcept {
    if (frames <= 0) return;
    if (frames > kMaxBlock) frames = kMaxBlock;
    ProcessContext& context = block.context();
    context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                    ProcessContext::kTimeSigValid | ProcessContext::kSystemTimeValid | ProcessContext::kContTimeValid |
                    (transport.rolling ? ProcessContext::kPlaying : 0u);
    context.projectTimeSamples = transport.frame;
    context.tempo = transport.musical ? transport.tempo : tempo;
    // Without a timebase, frame 96000 at 48000 Hz and 120 BPM is 2 s * 2 = 4 quarter notes.
    context.projectTimeMusic =
        transport.musical ? transport.beats : static_cast<double>(transport.frame) / rate * (tempo / 60.0);
    context.timeSigNumerator = transport.barBeats;
    context.timeSigDenominator = transport.beatType;
    context.systemTime = monotonicNanoseconds();
    processor.process(block.prepare(frames));
    block.advance();
    // The last value of each parameter in the block goes on to the
    // controller; one the ring cannot take (the main thread stalled) is
    // lost, and the next change of that value sets it right.
    bool handed = false;
    block.outputParameters().forEachLast([&](ParamID id, ParamValue value) {
        // push() stands left of || so that it runs for each value; the other way round, the first
        // success would skip the rest.
        handed = outputValues.push(OutputValue{id, value}) || handed;
    });
    // One write to a non-blocking pipe, in the few blocks whose reports
    // changed (a chord started, a key pressed, the transport's state).
    if (handed && wake != nullptr) wake->post(WakePipe::kOutputValues);

    for (const Event& e : block.output().all()) track(e);
    // Comes after track(), so that notes begun or ended in this very block are counted, and before
    // the copy, so that the added note-offs are printed too.
    if (releasing.load(std::memory_order_acquire)) appendReleases(frames);
    if (printing.load(std::memory_order_acquire)) copyToPrinter();
    blockCount.fetch_add(1, std::memory_order_release);
}

void AudioEngine::track(const Event& e) noexcept {
    if (e.type == Event::kNoteOnEvent) {
        const int key = keyOf(e.noteOn.channel, e.noteOn.pitch);
        if (key < 0) return;
        // Held at 255, as one more would wrap the byte to 0 and the key would look silent.
        if (soundingCount[key] < 255) ++soundingCount[key];
        soundingId[key] = e.noteOn.noteId;
        soundingVelocity[key] = e.noteOn.velocity;
    } else if (e.type == Event::kNoteOffEvent) {
        const int key = keyOf(e.noteOff.channel, e.noteOff.pitch);
        if (key >= 0 && soundingCount[key] > 0) --soundingCount[key];
    }
}

void AudioEngine::appendReleases(int32 frames) noexcept {
    for (int key = 0; key < kKeys; ++key) {
        for (; soundingCount[key] > 0; --soundingCount[key]) {
            Event off{};
            off.busIndex = 0;
            off.sampleOffset = frames - 1;
            off.type = Event::kNoteOffEvent;
            off.noteOff.channel = static_cast<int16>(key / 128);
            off.noteOff.pitch = static_cast<int16>(key % 128);
            off.noteOff.velocity = soundingVelocity[key];
            off.noteOff.noteId = soundingId[key];
            // The return skips the loop's decrement, so this note stays counted and is tried
            // again.
            if (block.output().addEvent(off) != kResultOk) return;  // the rest follow in the next block
        }
    }
}

void AudioEngine::copyToPrinter() noexcept {
    for (const Event& e : block.output().all())
        if (!ring.push(e)) dropped.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vl::host
