// The level solver on a fixed set of our levels: the packed search on 1 and 8 threads against
// the solver it replaced, in the same run. Each run stops at a state budget, so the figures are
// rates: states stored per second, and bytes held per state stored.
// (The hints have their own, hint_bench.)
//
//   build/default/solver_bench                 all of them (a few minutes)
//   build/default/solver_bench --benchmark_filter=Search    the solvers only (old and new)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <cstring>
#include <memory>
#include <string>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/reference_solver.h"
#include "solver/search.h"
#include "tests/support/shipped_levels.h"
#include "session/level_start.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;

namespace {

struct BenchLevel {
    int number;
    const char* what;
    uint64_t states;  // the budget of one run
};

// Small and large, dry and wet: a crate afloat, a spring, a fuse on a whole 18 x 13 map, and two
// of the last levels.
constexpr BenchLevel kLevels[] = {
    {12, "float", 60000},
    {13, "spring", 300000},
    {20, "fuse", 400000},
    {41, "turn the stream", 400000},
    {50, "the finale", 400000},
};

const BenchLevel& levelArg(const benchmark::State& state) { return kLevels[state.range(0)]; }

std::unique_ptr<Game> startOf(const BenchLevel& level) {
    return test::levelStartOf(test::shippedLevelSource(level.number));
}

void runPacked(benchmark::State& state, int threads) {
    const BenchLevel& level = levelArg(state);
    const auto start = startOf(level);
    if (!start) return state.SkipWithError("level source missing");
    solver::SearchOptions options;
    options.threads = threads;
    options.maxStates = level.states;
    uint64_t states = 0, bytes = 0;
    for (auto _ : state) {
        const solver::SearchResult r = solver::search(*start, options);
        states += r.states;
        bytes = r.peakBytes;
        benchmark::DoNotOptimize(r.moves.data());
    }
    state.SetLabel(level.what);
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["bytes/state"] = static_cast<double>(bytes) / static_cast<double>(states / state.iterations());
}

void BM_PackedSearch1(benchmark::State& state) { runPacked(state, 1); }
void BM_PackedSearch8(benchmark::State& state) { runPacked(state, 8); }

void BM_ReferenceSearch(benchmark::State& state) {
    const BenchLevel& level = levelArg(state);
    const auto start = startOf(level);
    if (!start) return state.SkipWithError("level source missing");
    uint64_t states = 0, bytes = 0;
    for (auto _ : state) {
        // A fifth of the budget: it is that much slower, and the rate is what is compared.
        const bench::ReferenceResult r = bench::referenceSolve(*start, level.states / 5);
        states += r.states;
        bytes = r.bytes;
    }
    state.SetLabel(level.what);
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["bytes/state"] = static_cast<double>(bytes) / static_cast<double>(states / state.iterations());
}

}  // namespace

namespace {

// Level by level, the old solver and the new one on 1 and 8 threads right after each other,
// each three times (the median is reported): on a machine shared with other work the load moves
// from one minute to the next, and the figures compared should have met the same load.
const bool kSolversRegistered = [] {
    for (int level = 0; level < static_cast<int>(std::size(kLevels)); ++level) {
        const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
            {"BM_ReferenceSearch", BM_ReferenceSearch}, {"BM_PackedSearch1", BM_PackedSearch1}, {"BM_PackedSearch8", BM_PackedSearch8}};
        for (const auto& [name, fn] : runs)
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(level)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
    }
    return true;
}();

}  // namespace
