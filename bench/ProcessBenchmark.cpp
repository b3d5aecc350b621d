// The processor's processing call, loaded from the built bundle as a host
// loads it, against copying one stereo block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "choices/PlaySettings.h"
#include "chords/KeyTableBuilder.h"
#include "hosts/common/MidiControllerMap.h"
#include "hosts/common/PluginInstance.h"
#include "hosts/common/ProcessBlock.h"
#include "processor/NoteMessages.h"
#include "processor/Progression.h"

namespace vl::bench {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Clock = std::chrono::steady_clock;

constexpr int32 kBlock = 256;

struct Plugin {
    std::unique_ptr<host::PluginModule> module;
    std::unique_ptr<host::PluginInstance> instance;
    host::Ref<IConnectionPoint> point;

    Plugin() {
        std::string error;
        module = host::PluginModule::load(VELA_BUNDLE_PATH, error);
        if (module) instance = host::PluginInstance::create(*module, error);
        if (instance) instance->startProcessing(48000.0, kBlock);
        if (instance) point = host::queryRef<IConnectionPoint>(instance->component());
    }
    ~Plugin() {
        point.reset();
        instance.reset();
    }
    bool ok() const { return static_cast<bool>(point); }
};

host::Ref<host::HostMessage> chordMessage(int notes) {
    std::vector<MidiNote> chord(static_cast<std::size_t>(notes));
    for (int i = 0; i < notes; ++i) chord[static_cast<std::size_t>(i)].pitch = static_cast<std::uint8_t>(48 + 3 * i);
    const auto bytes = encodeEnvelope(chord);
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(kNoteMessageId);
    message->getAttributes()->setBinary(kNoteMessageAttr, bytes.data(), static_cast<uint32>(bytes.size()));
    return message;
}

// Every benchmark here times only its operation, with the same clock, so
// that the ratios compare like with like; set-up between runs is untimed.
template <typename Setup, typename Op>
void timed(benchmark::State& state, Setup setup, Op op) {
    for (auto _ : state) {
        setup();
        const auto start = Clock::now();
        op();
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_CopyStereoBlock(benchmark::State& state) {
    std::vector<float> in[2] = {std::vector<float>(kBlock, 0.5f), std::vector<float>(kBlock, -0.5f)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    timed(
        state, [] {},
        [&] {
            for (int ch = 0; ch < 2; ++ch) std::memcpy(out[ch].data(), in[ch].data(), kBlock * sizeof(float));
            benchmark::DoNotOptimize(out[0].data());
            benchmark::DoNotOptimize(out[1].data());
            benchmark::ClobberMemory();
        });
}

// Times process alone. Before each call the output list is cleared and, for
// a chord change, the next chord's message is delivered (both untimed).
void timeProcess(benchmark::State& state, int passThroughEvents, int chordNotes) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    host::ProcessBlock block(kBlock, 64);
    Event e{};
    e.type = Event::kNoteOnEvent;
    for (int i = 0; i < passThroughEvents; ++i) {
        e.sampleOffset = i * 16;
        block.input().addEvent(e);
    }
    IAudioProcessor& p = *plugin.instance->processor();
    auto message = chordMessage(chordNotes);
    if (chordNotes > 0) {
        plugin.point->notify(message.get());
        block.process(p, kBlock);  // the chord sounds: every change releases it and starts it again
    }
    timed(
        state,
        [&] {
            if (chordNotes > 0) plugin.point->notify(message.get());
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
}

// Times the blocks of a strum in flight: an 8-note chord strummed at 5 ms
// (240 samples, so about one note-on per 256-sample block) with a 30 ms
// spread. The chord's first block and every eighth block, which start a
// new chord, run untimed; the seven between are timed.
void BM_ProcessStrumInFlight(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = *plugin.instance->processor();
    std::uint8_t bytes[kPlaySettingsSize];
    PlaySettings{5, StrumDirection::kAlternate, 30, false}.encode(bytes);
    auto settings = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    settings->setMessageID(kPlaySettingsMessageId);
    settings->getAttributes()->setBinary(kPlaySettingsMessageAttr, bytes, kPlaySettingsSize);
    plugin.point->notify(settings.get());
    auto chord = chordMessage(8);
    int inFlight = 0;
    timed(
        state,
        [&] {
            if (inFlight == 0) {
                plugin.point->notify(chord.get());
                block.process(p, kBlock);
                inFlight = 7;
            }
            --inFlight;
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
}

// 64 controller changes in one block, as a keyboard's modulation wheel,
// expression pedal, channel pressure and pitch bend moving together send
// them: 16 points each, spread over the block. Two sets of values take
// turns, so every change differs from the one before and is sent on.
void BM_ProcessControllers64(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    host::MidiControllerMap map;
    map.read(*plugin.instance->controller());
    host::ProcessBlock block(kBlock, 128);
    IAudioProcessor& p = *plugin.instance->processor();
    const int controls[] = {1, 11, kAfterTouch, kPitchBend};
    int turn = 0;
    timed(
        state,
        [&] {
            block.parameters().clear();
            for (int q = 0; q < 4; ++q) {
                const ParamID id = map.find(0, controls[q]);
                const double max = controls[q] == kPitchBend ? 16383.0 : 127.0;
                for (int i = 0; i < 16; ++i) block.parameters().add(id, i * 16 + q * 4, ((i * 5 + turn) % 128) / max);
            }
            turn ^= 1;
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
    if (block.output().getEventCount() != 64) state.SkipWithError("not every change was sent on");
}

// Sixteen keys, 60 to 75, pressed in one block in chords mode, with the
// table of a fresh instance: every block's chord box 0 in C major, built as
// the controller builds it. Their note-offs follow in an untimed block.
void BM_ProcessKeys16Chords(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    ConfigData config;
    config.loadDefaults();
    ChoiceState choices = defaultChoices(compiledInScaleShapes());
    choices.keyboardMode = static_cast<std::uint8_t>(KeyboardMode::chords);
    const auto table = encodeKeyTable(buildKeyTable(choices, config));
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(kKeyTableMessageId);
    message->getAttributes()->setBinary(kKeyTableMessageAttr, table.data(), static_cast<uint32>(table.size()));
    plugin.point->notify(message.get());

    host::ProcessBlock presses(kBlock, 256);
    host::ProcessBlock lifts(kBlock, 256);
    for (int k = 0; k < 16; ++k) {
        Event e{};
        e.sampleOffset = k * 16;
        e.type = Event::kNoteOnEvent;
        e.noteOn.pitch = static_cast<int16>(60 + k);
        e.noteOn.velocity = 0.75f;
        presses.input().addEvent(e);
        e.type = Event::kNoteOffEvent;
        e.noteOff.pitch = static_cast<int16>(60 + k);
        lifts.input().addEvent(e);
    }
    IAudioProcessor& p = *plugin.instance->processor();
    long notes = 0;
    timed(
        state,
        [&] {
            lifts.process(p, kBlock);
            presses.prepare(kBlock);
        },
        [&] { p.process(presses.lastData()); });
    for (const Event& e : presses.output().all()) notes += e.type == Event::kNoteOnEvent ? 1 : 0;
    state.counters["note_ons"] = static_cast<double>(notes);
}

// 16 automated changes of the settings in one block, as a host plays back
// lanes of the strum, the spread, the transpose and the octave: 4 points
// each, spread over the block, two sets of values taking turns so that
// every change differs from the one before. The controller is connected,
// so the keys follow the settings and every transpose or octave change
// makes their table due.
void BM_ProcessAutomation16(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok() || !plugin.instance->connect()) return state.SkipWithError("bundle did not load");
    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = *plugin.instance->processor();
    block.process(p, kBlock);            // the connection's settings and key chords taken
    const ParamID ids[] = {6, 8, 2, 3};  // strum time, humanize, transpose, octave
    int turn = 0;
    timed(
        state,
        [&] {
            block.parameters().clear();
            for (int q = 0; q < 4; ++q)
                for (int i = 0; i < 4; ++i)
                    block.parameters().add(ids[q], i * 64 + q * 16, ((i + turn) % 2 == 0 ? 0.2 : 0.6));
            turn ^= 1;
            block.prepare(kBlock);
        },
        [&] { p.process(block.lastData()); });
}

// Follow mode: the block in which one span of the progression ends and the
// next begins, inside the block, each chord of eight notes: eight note-offs
// and eight note-ons at the boundary, as a chord change has at offset 0.
// Two chords of one beat at 240 BPM (12000 samples); the blocks between two
// boundaries run untimed, so the transport runs on without a jump.
void BM_ProcessFollowSpanBoundary(benchmark::State& state) {
    Plugin plugin;
    if (!plugin.ok()) return state.SkipWithError("bundle did not load");
    ChoiceState choices;
    choices.follow = true;
    for (int c = 0; c < 2; ++c) {
        SavedChord chord;
        for (int i = 0; i < 8; ++i) {
            MidiNote n;
            n.pitch = static_cast<std::uint8_t>(48 + 2 * c + 3 * i);
            n.velocity = 100;
            chord.notes.push_back(n);
        }
        chord.beats = 1;
        choices.savedChords.push_back(chord);
    }
    const auto bytes = encodeProgression(choices);
    auto message = host::Ref<host::HostMessage>::adopt(new host::HostMessage);
    message->setMessageID(kProgressionMessageId);
    message->getAttributes()->setBinary(kProgressionMessageAttr, bytes.data(), static_cast<uint32>(bytes.size()));
    plugin.point->notify(message.get());

    host::ProcessBlock block(kBlock, 64);
    IAudioProcessor& p = *plugin.instance->processor();
    ProcessContext& context = block.context();
    context.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    context.tempo = 240.0;
    const double perBlock = kBlock * context.tempo / 60.0 / 48000.0;  // beats
    double beats = 0.0;                                               // where the next block starts
    const auto untimed = [&] {
        context.projectTimeMusic = beats;
        block.process(p, kBlock);
        beats += perBlock;
    };
    untimed();  // the first chord sounds
    bool advance = false;
    long ons = 0;
    timed(
        state,
        [&] {
            if (advance) beats += perBlock;
            for (const Event& e : block.output().all()) ons += e.type == Event::kNoteOnEvent ? 1 : 0;
            // Untimed until the next block holds a boundary after its first sample.
            while (std::floor(beats + perBlock) == std::floor(beats) || beats == std::floor(beats)) untimed();
            context.projectTimeMusic = beats;
            block.prepare(kBlock);
            advance = true;
        },
        [&] { p.process(block.lastData()); });
    state.counters["note_ons"] = static_cast<double>(ons);
    if (state.iterations() > 1 && ons == 0) state.SkipWithError("no chord started at a boundary");
}

void BM_ProcessNothingPending(benchmark::State& state) { timeProcess(state, 0, 0); }
void BM_ProcessPassThrough16(benchmark::State& state) { timeProcess(state, 16, 0); }
void BM_ProcessChordChange8(benchmark::State& state) { timeProcess(state, 0, 8); }

BENCHMARK(BM_CopyStereoBlock)->UseManualTime();
BENCHMARK(BM_ProcessNothingPending)->UseManualTime();
BENCHMARK(BM_ProcessPassThrough16)->UseManualTime();
BENCHMARK(BM_ProcessChordChange8)->UseManualTime();
BENCHMARK(BM_ProcessStrumInFlight)->UseManualTime();
BENCHMARK(BM_ProcessControllers64)->UseManualTime();
BENCHMARK(BM_ProcessAutomation16)->UseManualTime();
BENCHMARK(BM_ProcessKeys16Chords)->UseManualTime();
BENCHMARK(BM_ProcessFollowSpanBoundary)->UseManualTime();

}  // namespace
}  // namespace vl::bench
