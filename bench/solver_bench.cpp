// The level solver on a fixed set of our levels: the packed search on 1 and 8 threads against
// the solver it replaced, in the same run. Each run stops at a state budget, so the figures are
// rates: states stored per second, and bytes held per state stored.
//
//   build/default/solver_bench                 all of them (a few minutes)
//   build/default/solver_bench --benchmark_filter=Packed/41
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/reference_solver.h"
#include "solver/search.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;

namespace {

struct BenchLevel {
    int number;
    const char* file;
    uint64_t states;  // the budget of one run
};

// Small and large, dry and wet: a ball and box, a spring, the flood of a crate river, and two
// of the whole 18 x 13 maps.
constexpr BenchLevel kLevels[] = {
    {2, "02-ball-and-box.txt", 100000},
    {13, "13-spring.txt", 300000},
    {27, "27-mine-river.txt", 300000},
    {41, "41-four-rooms.txt", 400000},
    {50, "50-barrowdeep.txt", 400000},
};

const BenchLevel& levelArg(const benchmark::State& state) { return kLevels[state.range(0)]; }

std::unique_ptr<Game> startOf(const BenchLevel& level) {
    auto map = std::make_unique<TextMap>();
    std::string error;
    if (!readLevelSource(std::string(BD_SOURCE_DIR "/data/levels/") + level.file, *map, error)) return nullptr;
    auto table = std::make_unique<LevelTable>();
    table->levels[0] = map->level;
    auto game = std::make_unique<Game>();
    std::memset(game.get(), 0, sizeof *game);
    game->phase = Playing;
    startLevel(*game, *table, 0);
    return game;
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
    state.SetLabel(level.file);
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
    state.SetLabel(level.file);
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
    state.counters["bytes/state"] = static_cast<double>(bytes) / static_cast<double>(states / state.iterations());
}

}  // namespace

BENCHMARK(BM_ReferenceSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PackedSearch1)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PackedSearch8)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
