// Loading the configuration against parsing the same bytes alone.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "config/ConfigData.h"

namespace vl::bench {
namespace {

// The end pointer bounds the parse to d.size bytes, so no terminating zero is needed. Malformed
// text throws.
nlohmann::json parse(const DocumentText& d) { return nlohmann::json::parse(d.text, d.text + d.size); }

void BM_ParseDefaultDocuments(benchmark::State& state) {
    const DocumentSet& docs = compiledInDocuments();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse(docs.chordLibrary));
        benchmark::DoNotOptimize(parse(docs.scales[0]));
        benchmark::DoNotOptimize(parse(docs.theme));
    }
}

void BM_LoadDefaults(benchmark::State& state) {
    ConfigData config;
    // One object is loaded again and again, so every pass after the first replaces a configuration
    // that is already filled.
    for (auto _ : state) {
        config.loadDefaults();
        benchmark::DoNotOptimize(config.chordGroups.data());
    }
}

// The same cycle of documents a run of scale switches goes through.
void BM_ParseNextScaleDocument(benchmark::State& state) {
    const DocumentSet& docs = compiledInDocuments();
    std::size_t next = 0;
    for (auto _ : state) {
        // Steps before parsing, so the cycle starts at document 1 and wraps to 0: with three
        // documents, 1, 2, 0, 1.
        next = (next + 1) % kScaleDocumentCount;
        benchmark::DoNotOptimize(parse(docs.scales[next]));
    }
}

void BM_SelectNextScale(benchmark::State& state) {
    ConfigData config;
    // Loaded outside the loop, so the defaults are not part of the time.
    config.loadDefaults();
    for (auto _ : state) {
        // Each pass goes on from the scale the last one selected.
        config.selectNextScale();
        benchmark::DoNotOptimize(config.chordGroups.data());
    }
}

BENCHMARK(BM_ParseDefaultDocuments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseNextScaleDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectNextScale)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vl::bench
