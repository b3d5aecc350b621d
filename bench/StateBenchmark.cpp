// Saving and restoring a full state through the controller of the built
// bundle, connected as a host connects it (so every restore also sends the
// choices to the processor, which checks them), against parsing the same
// bytes with the JSON library alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "controller/VSTController.h"
#include "hosts/common/HostMemoryStream.h"
#include "hosts/common/PluginInstance.h"
#include "vst3/helpers/FObject.h"

namespace vl::bench {
namespace {

using namespace Steinberg;
using Bytes = std::vector<std::uint8_t>;

// Every block changed and 64 saved chords of up to 8 notes; `variant`
// moves the camera, so two variants differ.
ChoiceState fullState(int variant) {
    const std::vector<ScaleShape>& shapes = compiledInScaleShapes();
    ChoiceState s = defaultChoices(shapes);
    s.scale = 1;
    for (std::size_t k = 0; k < kDegreeCount; ++k)
        s.blocks[k] = {static_cast<std::uint8_t>((k * 5 + 1) % shapes[1].groupCount),
                       static_cast<std::uint8_t>((k + 3) % kInversionCount), static_cast<std::uint8_t>(k % 10)};
    s.order = 4;
    s.transpose = 9;
    s.octave = -2;
    s.voicing = 3;
    s.velocityMin = 20;
    s.velocityMax = 110;
    s.layoutMode = 0;
    s.statusHidden = true;
    for (int c = 0; c < 64; ++c) {
        SavedChord chord{"Ebmaj9\nUpper V:" + std::to_string(c % 8), {}};
        for (int i = 0; i < 1 + c % 8; ++i) {
            MidiNote n;
            n.pitch = static_cast<std::uint8_t>(36 + c % 40 + i * 4);
            n.velocity = static_cast<std::uint8_t>(20 + (c * 7 + i * 13) % 90);
            chord.notes.push_back(n);
        }
        s.savedChords.push_back(std::move(chord));
    }
    s.camera = {-412.75f + static_cast<float>(variant), 96.5f, 1.75f};
    return s;
}

struct Plugin {
    std::unique_ptr<host::PluginModule> module;
    std::unique_ptr<host::PluginInstance> instance;
    VSTController* controller = nullptr;

    Plugin() {
        std::string error;
        module = host::PluginModule::load(VELA_BUNDLE_PATH, error);
        if (module) instance = host::PluginInstance::create(*module, error);
        if (!instance || !instance->connect()) return;
        auto base = host::queryRef<FUnknown>(instance->controller());
        auto* object = static_cast<FObject*>(base.get());
        if (object->isA(VSTController::getFClassID())) controller = static_cast<VSTController*>(object);
    }
};

// One host save and one restore per iteration: the controller's getState,
// then its setState with the other of two full states, so that every
// restore changes the choices.
void BM_StateSaveAndRestore(benchmark::State& state) {
    Plugin plugin;
    if (plugin.controller == nullptr) return state.SkipWithError("bundle did not load");
    const Bytes states[2] = {encodeState(fullState(0)), encodeState(fullState(1))};
    plugin.controller->getChoices().replace(fullState(0));
    auto saved = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream);
    auto restored = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(states[1]));
    auto restoredBack = host::Ref<host::HostMemoryStream>::adopt(new host::HostMemoryStream(states[0]));
    host::HostMemoryStream* next[2] = {restored.get(), restoredBack.get()};
    int turn = 0;
    for (auto _ : state) {
        saved->seek(0, IBStream::kIBSeekSet, nullptr);
        plugin.instance->controller()->getState(saved.get());
        next[turn]->seek(0, IBStream::kIBSeekSet, nullptr);
        if (plugin.instance->controller()->setState(next[turn]) != kResultOk)
            return state.SkipWithError("the state was refused");
        turn ^= 1;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(states[0].size()));
}

void BM_ParseStateJsonAlone(benchmark::State& state) {
    const Bytes bytes = encodeState(fullState(0));
    for (auto _ : state) {
        auto json = nlohmann::json::parse(bytes.begin() + kStateHeaderSize, bytes.end());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_StateSaveAndRestore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseStateJsonAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vl::bench
