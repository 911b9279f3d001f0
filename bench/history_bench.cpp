// The level's history on a whole-map level with water running (level 45 of our levels, 18 x 13):
// what 10,000 moves cost in memory, and how long one undo or redo takes, at worst included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "session/history.h"
#include "session/level_start.h"
#include "session/step.h"
#include "world/level.h"
#include "world/level_pack.h"

using namespace bd;

namespace {

constexpr int kLevel = 45;
constexpr int kMoves = 10000;

const LevelTable& levels() {
    static const std::unique_ptr<LevelTable> table = [] {
        auto t = std::make_unique<LevelTable>();
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string dir = std::string(BD_SOURCE_DIR) + "/data/levels";
        if (!packLevelFolder(dir.c_str(), bytes, error) || !loadLevelBytes(*t, bytes.data(), bytes.size())) std::abort();
        return t;
    }();
    return *table;
}

// 10,000 direction keys, each followed by `least` to `least + 3` frames of waiting: 0 for a
// quick player, 30 for one who thinks three seconds before every move.
struct Played {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    History history;
    explicit Played(unsigned least = 0) {
        game->phase = Playing;
        startLevel(*game, levels(), kLevel);
        historyBegin(history, *game, levels(), kLevel);
        std::mt19937 rng(7);
        for (int i = 0; i < kMoves; ++i) {
            historyPlay(history, *game, static_cast<ScriptMove>(1 + rng() % 4));
            for (unsigned w = least + rng() % 4; w > 0; --w) historyPlay(history, *game, kMoveWait);
        }
    }
};

double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

static void BM_HistoryOf10000Moves(benchmark::State& state) {
    for (auto _ : state) {
        Played p(static_cast<unsigned>(state.range(0)));
        state.counters["history_MB"] = static_cast<double>(historyBytes(p.history)) / (1024.0 * 1024.0);
        state.counters["keyframes"] = static_cast<double>(p.history.keyframes.size());
        state.counters["frames"] = static_cast<double>(historyFrames(p.history));
    }
}
BENCHMARK(BM_HistoryOf10000Moves)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every undo from the last of 10,000 moves back to the start, then every redo back again: the
// mean and the slowest of each.
static void BM_UndoAndRedoEveryStep(benchmark::State& state) {
    Played p(static_cast<unsigned>(state.range(0)));
    double undoMax = 0, redoMax = 0, undoSum = 0, redoSum = 0;
    long undos = 0, redos = 0;
    for (auto _ : state) {
        while (true) {
            const auto t = std::chrono::steady_clock::now();
            if (!historyUndo(p.history, *p.game)) break;
            const double ms = msSince(t);
            undoMax = std::max(undoMax, ms);
            undoSum += ms;
            ++undos;
        }
        while (true) {
            const auto t = std::chrono::steady_clock::now();
            if (!historyRedo(p.history, *p.game)) break;
            const double ms = msSince(t);
            redoMax = std::max(redoMax, ms);
            redoSum += ms;
            ++redos;
        }
        p.history.log.clear();  // the log of undo and redo frames is not what is measured
    }
    state.counters["undo_mean_ms"] = undoSum / static_cast<double>(undos);
    state.counters["undo_max_ms"] = undoMax;
    state.counters["redo_mean_ms"] = redoSum / static_cast<double>(redos);
    state.counters["redo_max_ms"] = redoMax;
}
BENCHMARK(BM_UndoAndRedoEveryStep)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame of play on the same level, which undo and redo run again from a keyframe.
static void BM_StepFrame(benchmark::State& state) {
    Played p;
    for (auto _ : state) {
        stepFrame(*p.game, 0);
        p.game->sounds.count = 0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepFrame);
