#include "solver/workers.h"

#include <new>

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
        if (task >= tasks_ || failed_.load(std::memory_order_relaxed)) return;
        try {
            (*job_)(task, worker);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
}

void Workers::work(int worker) {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        drain(worker);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) done_.notify_all();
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
        busy_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    drain(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
    return failed_ ? 0 : 1;
}

}  // namespace bd::solver
