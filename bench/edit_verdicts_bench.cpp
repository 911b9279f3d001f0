// How long the editor's verdicts take after an edit, on each of our levels 0 to 50 loaded into
// the editor: the level is opened, one edit is made (a space after its title: nothing of the
// play changes, so the verdict is the level's own) and asked for through the editor's worker as the
// screen asks, and the clock runs until the strip has its first answer (finishable or not, the
// shortest way), until the checks are in (the late keys, the objects needed) and until every
// stage is in (the actions, the traps and the difficulty as well).
//   build/default/edit_verdicts_bench
// Counters: the median and slowest first answer over the levels, the same for the checks and for
// the whole verdict, and how many levels were proven finishable within the editor's budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/edit_verdicts.h"
#include "game/level_edit.h"
#include "tests/support/shipped_levels.h"
#include "world/level_pack.h"
#include "world/objects.h"

using namespace bd;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_EditVerdicts(benchmark::State& state) {
    std::vector<double> first, checks, whole;
    int32_t proven = 0;
    for (auto _ : state) {
        first.clear();
        checks.clear();
        whole.clear();
        proven = 0;
        EditVerdicts worker;
        for (int n = 0; n < kLevelCount; ++n) {
            TextMap map{};
            std::string error;
            if (!readLevelSource(test::shippedLevelSource(n), map, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            LevelEdit e;
            openEditLevel(e, map);
            setEditField(e, EditTitle, std::string(map.title) + " ");
            const auto began = std::chrono::steady_clock::now();
            worker.ask(e.map, e.revision);
            double firstAt = -1, checksAt = -1;
            for (;;) {
                const EditVerdict v = worker.current();
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                if (firstAt < 0 && v.revision == e.revision && v.finish != FinishUnknown) firstAt = t;
                if (checksAt < 0 && v.revision == e.revision && v.stage >= StageTraps) checksAt = t;
                if (v.revision == e.revision && v.stage == StageDone) {
                    checks.push_back(checksAt < 0 ? t : checksAt);
                    whole.push_back(t);
                    proven += v.finish == FinishYes ? 1 : 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            first.push_back(firstAt);
        }
    }
    state.counters["first_median_s"] = median(first);
    state.counters["first_worst_s"] = *std::max_element(first.begin(), first.end());
    state.counters["checks_median_s"] = median(checks);
    state.counters["checks_worst_s"] = *std::max_element(checks.begin(), checks.end());
    state.counters["whole_median_s"] = median(whole);
    state.counters["whole_worst_s"] = *std::max_element(whole.begin(), whole.end());
    state.counters["proven_finishable"] = proven;
}
BENCHMARK(BM_EditVerdicts)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
