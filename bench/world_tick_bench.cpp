// worldTick on a full, busy level: a water step on every call and a rule step on every third.
#include <benchmark/benchmark.h>

#include <memory>

#include "rules/rules.h"
#include "tests/rules_busy_level.h"
#include "tests/support/text_map.h"

using namespace bd;

static void BM_WorldTick(benchmark::State& state) {
    const auto start = std::make_unique<Game>(test::gameFromText(test::kBusyLevel));
    auto g = std::make_unique<Game>(*start);
    long calls = 0;
    for (auto _ : state) {
        if (g->tick.tickCounter == 2) g->hero.directionRequest = test::busyWalk(calls / 3);
        worldTick(*g);
        g->sounds.count = 0;
        // Start the level again now and then, so the run stays as busy as its first seconds.
        if (++calls % 3000 == 0) *g = *start;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_WorldTick);
