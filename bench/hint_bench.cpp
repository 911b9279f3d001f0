// How long a hint takes, from many places in each of levels 0 to 50: the level's start and
// detours off its shipped solution (a point along it, then a few random keys that still leave
// the level finishable), each asked afresh with only the shipped solution known, as a player's
// first hint there would be. Target: every answer within a second.
//   build/default/hint_bench                               every level
//   build/default/hint_bench --benchmark_filter=BM_Hint/20/  one level
//   BD_HINT_BENCH_THREADS=1 build/default/hint_bench         the hints' threads (else the game's)
// Per level: the median, 95th percentile and slowest answer in seconds, how many took longer than
// a second, how many came back without a way (the budget ran out), and the positions asked; the
// detours that lost the level are left out of those figures ("lost", and the slowest proof of it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "solver/hint.h"
#include "tests/support/shipped_levels.h"
#include "world/level_pack.h"
#include "world/text_map.h"

using namespace bd;

namespace {

constexpr int kDetours = 49;       // finishable detours asked per level
constexpr int kMaxTries = 160;     // detours drawn at most, the unfinishable ones left out
constexpr int kMaxDetourKeys = 8;  // random keys of one detour

double secondsOf(const std::function<void()>& f) {
    const auto began = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void BM_Hint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string source = test::shippedLevelSource(n);
    const auto start = source.empty() ? nullptr : test::levelStartOf(source);
    if (!start) return state.SkipWithError("level source missing");
    std::ifstream in(source.substr(0, source.size() - 4) + ".solution");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptMove> solution;
    std::string error;
    if (!parseScript(text.str(), solution, error)) return state.SkipWithError("solution does not parse");
    const std::vector<solver::Move> way(solution.begin(), solution.end());

    solver::HintBudget budget;
    if (const char* threads = std::getenv("BD_HINT_BENCH_THREADS")) budget.threads = std::max(1, std::atoi(threads));
    std::vector<double> times;
    int unanswered = 0, unfinishable = 0;
    double slowestLost = 0;  // the slowest proof that a detour lost the level
    for (auto _ : state) {
        std::mt19937 random(static_cast<uint32_t>(n) * 7919u + 1);
        auto g = std::make_unique<Game>();
        for (int t = 0; t < kMaxTries && static_cast<int>(times.size()) < kDetours + 1; ++t) {
            *g = *start;
            if (t > 0) {
                // Along the solution to a point before its end, then the detour.
                const size_t at = std::uniform_int_distribution<size_t>(0, way.size() - 1)(random);
                for (size_t i = 0; i < at; ++i) solver::searchFrame(*g, way[i]);
                const int keys = std::uniform_int_distribution<int>(1, kMaxDetourKeys)(random);
                for (int k = 0; k < keys && !levelFinished(*g); ++k) {
                    solver::searchFrame(*g, static_cast<solver::Move>(std::uniform_int_distribution<int>(1, 4)(random)));
                    const int waits = std::uniform_int_distribution<int>(0, 3)(random);
                    for (int w = 0; w < waits && !levelFinished(*g); ++w) solver::searchFrame(*g, 0);
                }
                if (levelFinished(*g)) continue;
            }
            solver::KnownWays known(*start);
            known.add(*start, way);
            solver::Hint h;
            const double s = secondsOf([&] { h = solver::HintService::answer(*g, budget, nullptr, &known); });
            if (h.status == solver::HintStatus::Stuck) {
                ++unfinishable;
                slowestLost = std::max(slowestLost, s);
                continue;
            }
            times.push_back(s);
            unanswered += h.status != solver::HintStatus::Ready;
        }
    }
    std::sort(times.begin(), times.end());
    auto quantile = [&](double q) { return times.empty() ? 0.0 : times[static_cast<size_t>(q * static_cast<double>(times.size() - 1) + 0.5)]; };
    state.counters["median_s"] = quantile(0.5);
    state.counters["p95_s"] = quantile(0.95);
    state.counters["max_s"] = times.empty() ? 0.0 : times.back();
    state.counters["over_1s"] = static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1.0; }));
    state.counters["unanswered"] = unanswered;
    state.counters["positions"] = static_cast<double>(times.size());
    state.counters["lost"] = unfinishable;
    state.counters["lost_max_s"] = slowestLost;
}

}  // namespace

BENCHMARK(BM_Hint)->DenseRange(0, 50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
