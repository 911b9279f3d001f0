#include "solver/hint.h"

#include <condition_variable>
#include <mutex>
#if BD_HINT_THREADS
#include <thread>
#endif

namespace bd::solver {

bool findHero(const Game& g, int32_t& x, int32_t& y) {
    for (int cx = 0; cx < g.world.mapWidth; ++cx)
        for (int cy = 0; cy < g.world.mapHeight; ++cy)
            if (isAnyHero(g.world.map[mapIndex(cx, cy, kMiddle)])) {
                x = cx;
                y = cy;
                return true;
            }
    x = y = -1;
    return false;
}

Hint HintService::answer(const Game& now, const HintBudget& budget, const std::atomic<bool>* cancel) {
    Hint h;
    findHero(now, h.heroX, h.heroY);
    SearchOptions o;
    o.threads = budget.threads;
    o.memoryLimit = budget.memoryLimit;
    o.maxStates = budget.maxStates;
    o.cancel = cancel;
    const SearchResult r = search(now, o);
    switch (r.outcome) {
        case Outcome::Solved:
            h.status = HintStatus::Ready;
            h.framesLeft = static_cast<int32_t>(r.moves.size());
            for (Move m : r.moves) {
                if (m != 0) {
                    h.key = m;
                    break;
                }
                ++h.waitFrames;
            }
            break;
        case Outcome::NoSolution: h.status = HintStatus::Stuck; break;
        case Outcome::Cancelled: h.status = HintStatus::None; break;
        default: h.status = HintStatus::TooFar; break;
    }
    return h;
}

struct HintService::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::unique_ptr<Game> asked;  // the state of the question waiting for the worker
    uint32_t questions = 0;
    Hint latest;
    std::atomic<bool> cancel{false};
    bool stop = false;
#if BD_HINT_THREADS
    std::thread worker;
#endif
};

HintService::HintService(const HintBudget& budget) : shared_(std::make_unique<Shared>()), budget_(budget) {
#if BD_HINT_THREADS
    Shared* s = shared_.get();
    const HintBudget b = budget_;
    s->worker = std::thread([s, b] {
        std::unique_lock<std::mutex> lock(s->mutex);
        for (;;) {
            s->wake.wait(lock, [s] { return s->stop || s->asked != nullptr; });
            if (s->stop) return;
            std::unique_ptr<Game> state = std::move(s->asked);
            const uint32_t question = s->questions;
            s->cancel = false;
            lock.unlock();
            Hint h = answer(*state, b, &s->cancel);
            h.question = question;
            lock.lock();
            // An answer to a question that has since been replaced or dropped is not shown.
            if (question == s->questions && s->latest.status == HintStatus::Searching) s->latest = h;
        }
    });
#endif
}

HintService::~HintService() {
#if BD_HINT_THREADS
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        shared_->cancel = true;
    }
    shared_->wake.notify_all();
    shared_->worker.join();
#endif
}

uint32_t HintService::request(const Game& now) {
    Shared& s = *shared_;
#if BD_HINT_THREADS
    auto state = std::make_unique<Game>(now);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.asked = std::move(state);
        ++s.questions;
        s.cancel = true;  // the running search, if any, gives up
        s.latest = Hint{};
        s.latest.status = HintStatus::Searching;
        s.latest.question = s.questions;
        findHero(now, s.latest.heroX, s.latest.heroY);
    }
    s.wake.notify_all();
    return s.questions;
#else
    HintBudget small = budget_;
    small.threads = 1;
    if (small.maxStates > 300000) small.maxStates = 300000;
    if (small.memoryLimit > (128ull << 20)) small.memoryLimit = 128ull << 20;
    ++s.questions;
    s.latest = answer(now, small);
    s.latest.question = s.questions;
    return s.questions;
#endif
}

void HintService::drop() {
    Shared& s = *shared_;
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.questions;
    s.asked.reset();
    s.cancel = true;
    s.latest = Hint{};
}

Hint HintService::current() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->latest;
}

}  // namespace bd::solver
