#include "solver/workers.h"

#include <algorithm>
#include <chrono>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bd::solver {

namespace {

inline int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Until ready() or `nanos` have passed; whether ready() came true. (It never yields the
// processor: on a loaded machine a yield gives it away for a whole time slice.)
template <typename Ready>
bool lookOut(int64_t nanos, Ready ready) {
    if (nanos <= 0) return ready();
    const int64_t began = nowNanos();
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            pause();
        }
        const int64_t now = nowNanos();
        if (now - began > nanos) return ready();
    }
}

// A first guess at how long a sleeping thread takes to wake, until it has been measured: on the
// slow side, so that a first small search never waits for helpers that come late.
constexpr int64_t kFirstWakeNanos = 1000000;
// How long a woken worker has taken to come to its run, a running mean over every crew of the
// process: what it costs depends on the machine and what else runs on it, not on the crew.
std::atomic<int64_t> wakeNanos{kFirstWakeNanos};
// How long a helper that was looking out for a run has taken to come to it.
std::atomic<int64_t> comeNanos{kFirstWakeNanos / 100};
std::atomic<bool> wakeMeasured{false}, comeMeasured{false};  // the first guesses have given way

// A running mean that follows the machine's load within a few runs; the first measure replaces
// the first guess.
void addToMean(std::atomic<int64_t>& mean, int64_t sample) {
    if (sample <= 0 || sample > 1000000000) return;
    const int64_t m = mean.load(std::memory_order_relaxed);
    mean.store((3 * m + sample) / 4, std::memory_order_relaxed);
}
// The longest a worker looks out for the next run before it sleeps, however slow waking is.
constexpr int64_t kMaxLookoutNanos = 2000000;

}  // namespace

Workers::Workers(int count) : count_(count < 1 ? 1 : count) {
    threads_.reserve(static_cast<size_t>(count_ - 1));
}

Workers::~Workers() {
    stop_ = true;
    signal_.fetch_add(1);
    wakeSleepers(count_);
    for (std::thread& t : threads_) t.join();
}

double Workers::wakeSeconds() const { return static_cast<double>(wakeNanos.load(std::memory_order_relaxed)) * 1e-9; }

int Workers::helpersFor(double seconds, size_t tasks) const {
    if (count_ <= 1 || tasks <= 1 || seconds <= 0) return 0;
    // The caller starts at once. Helpers that look out for a run come at once (within `come`),
    // sleeping ones after a wake; one that comes takes a share of what is left. Work done before
    // they could come stays with the caller. Else every helper that can have a task of its own
    // is asked: they take tasks, so one that comes late costs only its coming, and once awake it
    // looks out for the next run (one deeper usually follows within a wake).
    const int most = static_cast<int>(std::min<size_t>(static_cast<size_t>(count_ - 1), tasks - 1));
    if (seconds >= wakeSeconds()) return most;
    if (seconds < 2e-9 * static_cast<double>(comeNanos.load(std::memory_order_relaxed))) return 0;
    const int lookingOut = static_cast<int>(threads_.size()) - sleepers_.load(std::memory_order_relaxed);
    return std::clamp(lookingOut, 0, most);
}

size_t Workers::drain(int worker) {
    size_t did = 0;
    uint64_t v = claim_.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t tasks = (v >> kIndexBits) & kIndexMask;
        const uint64_t next = v & kIndexMask;
        if (next >= tasks) return did;
        if (!claim_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        // The task is this run's, which cannot end before it is done: its job stays put.
        if (!failed_.load(std::memory_order_relaxed)) {
            const int64_t began = nowNanos();
            try {
                (*job_)(first_ + static_cast<size_t>(next), worker);
            } catch (const std::bad_alloc&) {
                failed_ = true;
            }
            busyNanos_.fetch_add(static_cast<uint64_t>(nowNanos() - began), std::memory_order_relaxed);
        }
        ++did;
        if (done_.fetch_add(1) + 1 == tasks && callerSleeps_.load()) {
            std::lock_guard<std::mutex> lock(sleep_);
            callerWake_.notify_one();
        }
        v = claim_.load(std::memory_order_acquire);
    }
}

void Workers::work(int worker, uint32_t seen) {
    // How long this worker looks out for a run before sleeping: as long as a wake would take
    // while that has paid, less and less while it has not.
    int64_t lookout = kFirstWakeNanos;
    for (;;) {
        const int64_t wake = std::min(wakeNanos.load(std::memory_order_relaxed), kMaxLookoutNanos);
        const int64_t idleFrom = nowNanos();
        bool slept = false;
        if (lookOut(std::min(lookout, wake), [&] { return signal_.load(std::memory_order_acquire) != seen; })) {
            lookout = std::min(wake, 2 * lookout + 1000);
        } else {
            lookout /= 2;
            if (lookout < 500) lookout = 0;
            sleepUntilSignal(seen);
            slept = true;
        }
        if (stop_.load(std::memory_order_acquire)) return;
        seen = signal_.load(std::memory_order_acquire);
        const int64_t now = nowNanos();
        const int64_t came = now - publishedAt_.load(std::memory_order_relaxed);
        std::atomic<int64_t>& mean = slept ? wakeNanos : comeNanos;
        if (!(slept ? wakeMeasured : comeMeasured).exchange(true)) mean.store(came, std::memory_order_relaxed);
        addToMean(mean, came);
        if (slept) {
            // Looking out would have caught this run: it is worth looking out again.
            if (now - idleFrom < wake) lookout = wake;
        }
        if (seats_.fetch_sub(1, std::memory_order_acq_rel) <= 0) continue;  // enough helpers came
        drain(worker);
    }
}

void Workers::sleepUntilSignal(uint32_t seen) {
    std::unique_lock<std::mutex> lock(sleep_);
    sleepers_.fetch_add(1);
    workersWake_.wait(lock, [&] { return signal_.load() != seen || stop_.load(); });
    sleepers_.fetch_sub(1);
}

void Workers::wakeSleepers(int n) {
    // The signal has moved on already: a worker that has not seen it counts as a sleeper first.
    if (sleepers_.load() == 0) return;
    std::lock_guard<std::mutex> lock(sleep_);
    if (n >= count_) {
        workersWake_.notify_all();
    } else {
        for (int i = 0; i < n; ++i) workersWake_.notify_one();
    }
}

int Workers::runChunk(size_t first, size_t tasks, const std::function<void(size_t, int)>& fn, int helpers) {
    job_ = &fn;
    first_ = first;
    done_.store(0, std::memory_order_relaxed);
    seats_.store(helpers, std::memory_order_relaxed);
    publishedAt_.store(nowNanos(), std::memory_order_relaxed);
    ++run_;
    // Workers are started when a run first wants them: a search that never has the work for
    // them never pays for them.
    const uint32_t signal = signal_.load();
    while (static_cast<int>(threads_.size()) < helpers) {
        const int worker = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, worker, signal] { work(worker, signal); });
    }
    claim_.store((run_ & 0xffff) << (2 * kIndexBits) | static_cast<uint64_t>(tasks) << kIndexBits, std::memory_order_release);
    if (helpers > 0) {
        signal_.fetch_add(1);
        wakeSleepers(helpers);
    }
    drain(0);
    const auto finished = [&] { return done_.load(std::memory_order_acquire) >= tasks; };
    if (!lookOut(std::min(wakeNanos.load(std::memory_order_relaxed), kMaxLookoutNanos), finished)) {
        std::unique_lock<std::mutex> lock(sleep_);
        callerSleeps_ = true;
        callerWake_.wait(lock, [&] { return done_.load() >= tasks; });
        callerSleeps_ = false;
    }
    return failed_.load() ? 0 : 1;
}

int Workers::run(size_t tasks, const std::function<void(size_t, int)>& fn, int helpers) {
    failed_ = false;
    busyNanos_.store(0, std::memory_order_relaxed);
    helpers = std::min(helpers, count_ - 1);
    if (helpers <= 0 || tasks <= 1) {
        const int64_t began = nowNanos();
        for (size_t t = 0; t < tasks; ++t) {
            try {
                fn(t, 0);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
        busyNanos_.store(static_cast<uint64_t>(nowNanos() - began), std::memory_order_relaxed);
        return 1;
    }
    for (size_t first = 0; first < tasks; first += kMaxTasks) {
        const size_t n = std::min(kMaxTasks, tasks - first);
        if (runChunk(first, n, fn, std::min<int>(helpers, static_cast<int>(n - 1))) == 0) return 0;
    }
    return 1;
}

int Workers::run(size_t tasks, const std::function<void(size_t, int)>& fn, size_t items, Pace& pace) {
    // Unmeasured work runs on the caller's thread once, to be measured.
    const int helpers = pace.secondsPerItem < 0 ? 0 : helpersFor(pace.secondsPerItem * static_cast<double>(items), tasks);
    const int ok = run(tasks, fn, helpers);
    if (items > 0) {
        const double measured = static_cast<double>(busyNanos_.load(std::memory_order_relaxed)) * 1e-9 / static_cast<double>(items);
        pace.secondsPerItem = pace.secondsPerItem < 0 ? measured : 0.5 * (pace.secondsPerItem + measured);
    }
    return ok;
}

}  // namespace bd::solver
