/*
 * Shares the numbered tasks of one call among a fixed set of threads, the caller working too as
 * worker 0. run sets the job under the mutex and raises the generation; each pool thread sees the
 * change, takes task numbers from a shared counter until none are left, then counts itself out of
 * busy_, on which the caller waits. Calls to run must not overlap, as they share one job, counter
 * and failure flag.
 */
#include "solver/workers.h"

#include <chrono>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bd::solver {

Workers::Workers(int count) : count_(count < 1 ? 1 : count) {
    for (int i = 1; i < count_; ++i) threads_.emplace_back([this, i] { work(i); });
}

Workers::~Workers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void Workers::drain(int worker) {
    for (;;) {
        const size_t task = next_.fetch_add(1);
        // After a failed allocation the tasks not yet taken are dropped, so a failed run leaves
        // its work incomplete.
        if (task >= tasks_ || failed_.load(std::memory_order_relaxed)) return;
        try {
            (*job_)(task, worker);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
}

namespace {

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Whether ready() came true within the little while a thread looks out before it sleeps.
template <typename Ready>
bool lookOut(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            pause();
        }
        if (std::chrono::steady_clock::now() > until) return false;
    }
}

}  // namespace

void Workers::work(int worker) {
    unsigned seen = 0;
    for (;;) {
        if (!lookOut([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_.load() != seen; });
            if (stop_) return;
        }
        {
            // The run's task count and job are set under the lock before its generation.
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            // Remembering this run's number keeps the thread from joining the same run twice.
            seen = generation_.load();
        }
        drain(worker);
        // fetch_sub returns the value before, so 1 means the last thread out. Notifying under the
        // lock keeps the caller from missing it between its check and its sleep.
        if (busy_.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

int Workers::run(size_t tasks, const std::function<void(size_t, int)>& fn) {
    failed_ = false;
    if (threads_.empty() || tasks <= 1) {
        for (size_t t = 0; t < tasks; ++t) {
            try {
                fn(t, 0);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &fn;
        tasks_ = tasks;
        next_ = 0;
        // Counts every pool thread, even one that will find no task: with count_ 4 it starts at 3.
        // So none still uses fn when run returns.
        busy_ = static_cast<int>(threads_.size());
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    drain(0);
    if (!lookOut([&] { return busy_.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return busy_.load() == 0; });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = nullptr;
    return failed_ ? 0 : 1;
}

}  // namespace bd::solver
