// Building and sending a chord against building eight notes by hand.
#include <benchmark/benchmark.h>

#include <array>

#include "chords/ChordVoicing.h"
#include "chords/KeyTableBuilder.h"
#include "controller/VSTController.h"
#include "hosts/common/PluginInstance.h"
#include "processor/LeadVoicing.h"
#include "vst3/helpers/FObject.h"

namespace vl::bench {
namespace {

using namespace Steinberg;

void BM_EightNotesByHand(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<MidiNote> notes;
        notes.reserve(8);
        for (int i = 0; i < 8; ++i) {
            MidiNote n;
            n.pitch = static_cast<std::uint8_t>(48 + i);
            n.velocity = 100;
            notes.push_back(n);
        }
        benchmark::DoNotOptimize(notes.data());
    }
}

void BM_BuildChordNotesLargest(benchmark::State& state) {
    ConfigData config;
    config.loadDefaults();
    VoicingSettings settings;
    const ChordStackEntry& maj13 = config.chordGroups.at(4).chordStack.at(4);  // bass fifth + major 13th: 8 notes
    if (buildChordNotes(settings, 0, 0, maj13, config).size() != 8) return state.SkipWithError("not 8 notes");
    for (auto _ : state) benchmark::DoNotOptimize(buildChordNotes(settings, 0, 0, maj13, config));
}

void BM_SendNotesThroughHost(benchmark::State& state) {
    std::string error;
    auto module = host::PluginModule::load(VELA_BUNDLE_PATH, error);
    auto instance = module ? host::PluginInstance::create(*module, error) : nullptr;
    if (!instance || !instance->connect()) return state.SkipWithError(error.c_str());
    auto base = host::queryRef<FUnknown>(instance->controller());
    auto* object = static_cast<FObject*>(base.get());
    if (!object->isA("VSTController")) return state.SkipWithError("not the plug-in's controller");
    IMidiMessenger* messenger = static_cast<VSTController*>(object)->getContext().getMidiMessenger();
    std::vector<MidiNote> chord(8);
    for (auto _ : state) benchmark::DoNotOptimize(messenger->sendNotes(chord));
}

// A chord with voicing Off, and the same chord with Lead: built as Off,
// then placed near the previous chord as the processor places it. Eight
// notes after eight: the most candidates the placement weighs.
void buildLargest(benchmark::State& state, bool lead) {
    ConfigData config;
    config.loadDefaults();
    VoicingSettings settings;
    settings.voicing = lead ? kVoicingLead : kVoicingOff;
    const ChordStackEntry& maj13 = config.chordGroups.at(4).chordStack.at(4);
    std::vector<MidiNote> previous = buildChordNotes(settings, 5, 0, maj13, config);
    if (previous.size() != 8) return state.SkipWithError("not 8 notes");
    std::array<MidiNote, kMaxLeadNotes> placed{};
    for (auto _ : state) {
        std::vector<MidiNote> notes = buildChordNotes(settings, 0, 0, maj13, config);
        if (lead)
            placeNearest(previous.data(), 8, notes.data(), static_cast<std::uint32_t>(notes.size()), placed.data());
        benchmark::DoNotOptimize(notes.data());
        benchmark::DoNotOptimize(placed.data());
    }
}

void BM_BuildChordVoicingOff(benchmark::State& state) { buildLargest(state, false); }
void BM_BuildChordVoicingLead(benchmark::State& state) { buildLargest(state, true); }

// The table of all 128 keys in chords mode, as the controller builds it
// after a change that shapes it: 128 chords built as clicks build them.
void BM_BuildKeyTableChords(benchmark::State& state) {
    ConfigData config;
    config.loadDefaults();
    ChoiceState choices = defaultChoices(compiledInScaleShapes());
    choices.keyboardMode = static_cast<std::uint8_t>(KeyboardMode::chords);
    for (auto _ : state) benchmark::DoNotOptimize(buildKeyTable(choices, config));
}

BENCHMARK(BM_EightNotesByHand);
BENCHMARK(BM_BuildChordVoicingOff);
BENCHMARK(BM_BuildChordVoicingLead);
BENCHMARK(BM_BuildKeyTableChords);
BENCHMARK(BM_BuildChordNotesLargest);
BENCHMARK(BM_SendNotesThroughHost);

}  // namespace
}  // namespace vl::bench
