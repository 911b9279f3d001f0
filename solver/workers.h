// A small crew of threads that share out numbered tasks. The caller works along and run()
// returns once every task is done: the tasks are taken one by one by whoever is free (never
// handed out), so a worker the system has not yet scheduled holds nothing up, and the caller
// waits for tasks, not for workers to check in.
//
// How many workers a run wakes is the caller's to say (run's `helpers`); helpersFor() works it
// out from what has been measured on this machine: how long a sleeping worker takes to come to a
// run it is woken for, how long one looking out for a run takes, and (through a Pace) what one
// item of a kind of work costs. Work that would be done before its helpers came stays on the
// caller's thread. Between runs a worker looks out for the next one only as long as being woken
// would have taken it, and less and less while looking out has been in vain. A worker is started only when a run first wants it:
// work too small to share starts none, and the tasks run in order on the caller's thread, which
// is all a build without threads needs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bd::solver {

// What one item of a kind of work has cost so far (seconds, as measured by the runs that did it).
struct Pace {
    double secondsPerItem = -1;  // not yet measured
};

class Workers {
public:
    explicit Workers(int count);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int count() const { return count_; }

    // Runs fn(task, worker) for task 0..tasks-1, worker 0..count-1 being who runs it (the
    // caller is 0). At most `helpers` workers are woken beside the caller. Returns 0 when a task
    // ran out of memory (the remaining tasks were skipped), else 1.
    int run(size_t tasks, const std::function<void(size_t, int)>& fn, int helpers);
    // The same, `items` items of work at `pace` (measured here, from the time the tasks took),
    // on as many workers as the work is worth.
    int run(size_t tasks, const std::function<void(size_t, int)>& fn, size_t items, Pace& pace);

    // Helpers worth waking for `seconds` of work in `tasks` tasks: none when the work would be
    // done before a woken helper came, and no more than there are tasks beside the caller's.
    int helpersFor(double seconds, size_t tasks) const;
    // How long a sleeping helper has taken to come to a run it was woken for (seconds, a running
    // mean over the process; a first guess, on the slow side, until measured).
    double wakeSeconds() const;

private:
    // The run in hand: its number, task count and next task to take, in one word, so that a
    // worker that takes a task knows the task belongs to the run it read.
    static constexpr int kIndexBits = 24;
    static constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
    static constexpr size_t kMaxTasks = size_t{1} << kIndexBits;

    void work(int worker, uint32_t seen);
    // Takes and does tasks of the current run until there are none; returns how many it did.
    size_t drain(int worker);
    void sleepUntilSignal(uint32_t seen);
    void wakeSleepers(int n);
    int runChunk(size_t first, size_t tasks, const std::function<void(size_t, int)>& fn, int helpers);

    int count_;
    std::vector<std::thread> threads_;
    std::atomic<uint64_t> claim_{0};      // run << 48 | tasks << 24 | next
    std::atomic<uint32_t> signal_{0};     // raised for every run that wakes helpers, and to stop
    std::atomic<uint32_t> done_{0};       // tasks of the current run done
    std::atomic<uint64_t> busyNanos_{0};  // time spent in the tasks of the current run
    std::atomic<int64_t> publishedAt_{0}; // when the current run was put out (steady ns)
    std::atomic<int> seats_{0};           // helpers the current run still takes
    // Sleeping: the workers until the signal moves on, the caller until its run is done. Whoever
    // wakes a sleeper takes the lock only when someone sleeps.
    std::mutex sleep_;
    std::condition_variable workersWake_, callerWake_;
    std::atomic<int> sleepers_{0};
    std::atomic<bool> callerSleeps_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> stop_{false};
    const std::function<void(size_t, int)>* job_ = nullptr;
    size_t first_ = 0;  // the run's task 0 is this task of the caller's
    uint64_t run_ = 0;
};

}  // namespace bd::solver
