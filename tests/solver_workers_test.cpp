// The solver's crew of threads: every task of a run is done once, by one worker at a time for each
// worker number, however many helpers are asked for and however the runs follow each other; a
// task out of memory skips the rest; work too small to share stays on the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "solver/workers.h"

namespace bd::solver {
namespace {

TEST(SolverWorkers, EveryTaskRunsOnceAndNoWorkerRunsTwoAtOnce) {
    for (int count : {1, 2, 5}) {
        Workers workers(count);
        std::vector<std::atomic<int>> inside(static_cast<size_t>(count));
        std::atomic<int> overlaps{0};
        // Many runs back to back, of any size and any number of helpers: a wake that got lost
        // would hang here, a task handed out twice would count twice.
        for (int round = 0; round < 400; ++round) {
            const size_t tasks = static_cast<size_t>(round % 37);
            std::vector<std::atomic<int>> ran(tasks);
            const int helpers = round % (count + 2);
            const int ok = workers.run(
                tasks,
                [&](size_t t, int w) {
                    ASSERT_GE(w, 0);
                    ASSERT_LT(w, count);
                    if (inside[static_cast<size_t>(w)].fetch_add(1) != 0) overlaps.fetch_add(1);
                    ran[t].fetch_add(1);
                    if (t % 7 == 0) std::this_thread::yield();
                    inside[static_cast<size_t>(w)].fetch_sub(1);
                },
                helpers);
            EXPECT_EQ(ok, 1);
            for (size_t t = 0; t < tasks; ++t) EXPECT_EQ(ran[t].load(), 1) << "task " << t << " of " << tasks << ", round " << round;
        }
        EXPECT_EQ(overlaps.load(), 0) << count << " workers";
    }
}

TEST(SolverWorkers, ATaskOutOfMemorySkipsTheRest) {
    for (int helpers : {0, 3}) {
        Workers workers(4);
        std::atomic<int> ran{0};
        const int ok = workers.run(
            1000,
            [&](size_t t, int) {
                if (t == 0) throw std::bad_alloc();
                ran.fetch_add(1);
            },
            helpers);
        EXPECT_EQ(ok, 0);
        EXPECT_LT(ran.load(), 999) << helpers << " helpers";
        // The crew is whole again for the next run.
        std::atomic<int> after{0};
        EXPECT_EQ(workers.run(50, [&](size_t, int) { after.fetch_add(1); }, helpers), 1);
        EXPECT_EQ(after.load(), 50);
    }
}

TEST(SolverWorkers, WorkTooSmallToShareStaysOnTheCallersThread) {
    Workers workers(8);
    // Far less than a wake takes: no helper.
    EXPECT_EQ(workers.helpersFor(workers.wakeSeconds() / 10, 100), 0);
    // Plenty: every helper, but never more than there are tasks beside the caller's.
    EXPECT_EQ(workers.helpersFor(workers.wakeSeconds() * 1000, 100), 7);
    EXPECT_EQ(workers.helpersFor(workers.wakeSeconds() * 1000, 3), 2);
    Pace pace;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    for (int round = 0; round < 20; ++round)
        workers.run(
            64, [&](size_t, int) { elsewhere.fetch_add(std::this_thread::get_id() != caller); }, 64, pace);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_GE(pace.secondsPerItem, 0);
}

}  // namespace
}  // namespace bd::solver
