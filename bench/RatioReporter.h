// A console reporter that, after the run, prints chosen benchmarks as
// ratios to their baselines.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vl::bench {

struct Ratio {
    std::string measured;
    std::string baseline;
    double target;         // the ratio should stay below this; 0 = no target
    bool orEqual = false;  // the target itself still meets it
};

// A counter of one benchmark that should stay below a target.
struct CounterTarget {
    std::string benchmark;
    std::string counter;
    // Unlike in Ratio, 0 is no exception here: a counter of 0 against a target of 0 prints MISSED,
    // since the test is strict.
    double target;
};

// A size measured without running anything, printed after the ratios as
// "<what>: <bytes> bytes <per>", with the most it may be.
struct SizeTarget {
    std::string what;
    std::string per;
    std::size_t bytes;
    std::size_t most;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios, std::vector<CounterTarget> counterTargets = {},
                           std::vector<SizeTarget> sizeTargets = {})
        : ratios(std::move(ratios)), counterTargets(std::move(counterTargets)), sizeTargets(std::move(sizeTargets)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // Aggregates and failed runs are skipped above, and a repetition overwrites the one
            // before, so the last one counts. The time is in the run's own unit, so both sides of
            // a ratio must use the same unit.
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters)
                counters[run.benchmark_name() + " " + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %-42s %8s %8s\n", "measured", "baseline", "ratio", "target");
        for (const Ratio& r : ratios) {
            const auto m = times.find(r.measured);
            const auto b = times.find(r.baseline);
            if (m == times.end() || b == times.end() || b->second <= 0) continue;
            const double ratio = m->second / b->second;
            const bool met = r.orEqual ? ratio <= r.target : ratio < r.target;
            if (r.target > 0)
                std::printf("%-44s %-42s %8.2f %7s%.1f %s\n", r.measured.c_str(), r.baseline.c_str(), ratio,
                            r.orEqual ? "<= " : "< ", r.target, met ? "met" : "MISSED");
            else
                std::printf("%-44s %-42s %8.2f %8s\n", r.measured.c_str(), r.baseline.c_str(), ratio, "-");
        }
        for (const CounterTarget& t : counterTargets) {
            const auto c = counters.find(t.benchmark + " " + t.counter);
            if (c == counters.end()) continue;
            std::printf("%-44s %-42s %8.4f %7s%.3g %s\n", t.benchmark.c_str(), t.counter.c_str(), c->second, "< ",
                        t.target, c->second < t.target ? "met" : "MISSED");
        }
        for (const SizeTarget& t : sizeTargets)
            std::printf("%s: %zu bytes %s (at most %zu: %s)\n", t.what.c_str(), t.bytes, t.per.c_str(), t.most,
                        t.bytes <= t.most ? "met" : "MISSED");
    }

private:
    std::vector<Ratio> ratios;
    std::vector<CounterTarget> counterTargets;
    std::vector<SizeTarget> sizeTargets;
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

}  // namespace vl::bench
