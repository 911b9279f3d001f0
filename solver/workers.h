// A small crew of threads that share out numbered tasks; the caller works along and run()
// returns once every task is done. With one worker nothing is started and the tasks run in
// order on the caller's thread, which is all a build without threads needs. Between runs a
// worker looks out for the next one a little while before it sleeps: the search runs three
// short ones a frame deeper, and waking a sleeping thread takes longer than many a task.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bd::solver {

class Workers {
public:
    explicit Workers(int count);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int count() const { return count_; }

    // Runs fn(task, worker) for task 0..tasks-1, worker 0..count-1 being who runs it. Returns 0
    // when a task ran out of memory (the remaining tasks were skipped), else 1.
    int run(size_t tasks, const std::function<void(size_t, int)>& fn);

private:
    void work(int worker);
    void drain(int worker);

    int count_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(size_t, int)>* job_ = nullptr;
    size_t tasks_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::atomic<int> busy_{0};
    std::atomic<unsigned> generation_{0};
    bool stop_ = false;
};

}  // namespace bd::solver
