#include "game/edit_verdicts.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>

#if BD_HINT_THREADS
#include <thread>
#endif

#include "game/language.h"
#include "game/level_edit.h"
#include "solver/level_checks.h"
#include "solver/level_measures.h"
#include "world/objects.h"

namespace bd {

std::string checkedObjects(const TextMap& map) {
    bool seen[kObjectTypeCount] = {};
    const int n = map.level.width * map.level.height * kLayers;
    for (int i = 0; i < n; ++i) {
        const int id = map.level.cells[i];
        if (isObjectCode(id)) seen[id] = true;
    }
    std::string out;
    for (int id = 0; id < kObjectTypeCount; ++id) {
        const bool plain = id == Empty || id == Wall || id == Floor || id == Plain23 || id == Plain24 || isAnyHero(id) ||
                           id == ExitDoor || id == OpeningDoor || id == Exit;
        if (seen[id] && !plain) out += kLegend[id];
    }
    return out;
}

EditVerdict editVerdicts(const TextMap& map, uint32_t revision, const EditBudget& budget, const std::atomic<bool>* cancel,
                         void (*progress)(const EditVerdict&, void* user), void* user) {
    const auto began = std::chrono::steady_clock::now();
    auto stopped = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    EditVerdict v;
    v.revision = revision;
    v.asked = 1;
    TextMap level{};
    v.problem = editProblem(map, &level);
    if (!v.problem.empty()) {
        v.stage = StageDone;
        return v;
    }
    v.needsLine = design::needsOf(level);
    auto start = std::make_unique<Game>();
    design::startGame(level, "", false, *start);
    design::SearchOptions o;
    o.maxStates = budget.shortestStates;
    o.threads = budget.threads;
    o.cancel = cancel;
    const design::SearchResult r = design::search(*start, o);
    if (stopped()) return v;
    v.states = r.states;
    v.finish = r.found ? FinishYes : r.exhaustive ? FinishNo : FinishOverBudget;
    v.shortestSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (r.found) {
        v.shortest = r.script;
        v.frames = static_cast<int32_t>(r.script.size());
        for (ScriptMove m : r.script) v.keys += m != 0 ? 1 : 0;
        v.idle = design::idleFrames(*start, v.shortest);
        if (design::canHoldWater(*start)) {
            auto odd = std::make_unique<Game>();
            design::startGame(level, "", true, *odd);
            v.bothWaters = design::framesToFinish(*odd, v.shortest) > 0 ? 1 : 0;
        }
    }
    v.stage = r.found && budget.checkStates > 0 ? StageLate : StageDone;
    if (progress != nullptr) progress(v, user);
    if (v.stage == StageDone) return v;

    const design::SlackResult late = design::checkSlack(*start, v.shortest, kEditLateFrames, budget.checkStates, cancel);
    if (stopped()) return v;
    v.lateOk = late.ok ? 1 : late.proven ? 0 : -1;
    v.lateFrame = late.frame;
    v.late = late.late;
    v.stage = StageNeeds;
    if (progress != nullptr) progress(v, user);

    for (char c : checkedObjects(level)) {
        const design::NeedResult n = design::checkNeed(level, c, budget.checkStates, cancel);
        if (stopped()) return v;
        (n.needed && n.proven ? v.needed : n.needed ? v.unknown : v.notNeeded) += c;
        if (progress != nullptr) progress(v, user);
    }

    const std::vector<design::Action> acts = design::actionsOf(*start, v.shortest);
    v.actions = static_cast<int32_t>(acts.size());
    for (const design::Action& a : acts) v.throws += a.object == kLegend[Switch] || a.object == kLegend[ThrownSwitch] ? 1 : 0;
    const design::HonestIdle idle = design::honestIdle(*start, v.shortest);
    v.honestIdle = idle.total();
    v.longestWait = idle.longestWait;
    v.stage = StageTraps;
    if (progress != nullptr) progress(v, user);

    design::ExploreOptions eo;
    eo.maxStates = budget.exploreStates;
    eo.memoryLimit = 256ull << 20;
    eo.cancel = cancel;
    const design::Exploration x = design::explore(*start, eo);
    if (stopped()) return v;
    v.firstActions = static_cast<int32_t>(x.firstActions.size());
    for (const design::FirstAction& a : x.firstActions) {
        v.trapsLost += a.verdict == design::FirstAction::Lost ? 1 : 0;
        v.trapsLonger += a.verdict == design::FirstAction::Longer ? 1 : 0;
    }
    v.trapsProven = x.complete ? 1 : 0;
    v.exploreStates = x.states;
    v.difficulty = design::difficultyOf(v.actions, x.trapShare(), x.nearDeadShare(), x.states);
    v.stage = StageDone;
    return v;
}

std::vector<StripLine> measureLines(const EditVerdict& v) {
    std::vector<StripLine> out;
    if (v.finish != FinishYes || v.stage < StageTraps) return out;
    char line[96];
    if (v.throws > 0)
        std::snprintf(line, sizeof line, tr("Actions %d, throws %d"), static_cast<int>(v.actions), static_cast<int>(v.throws));
    else
        std::snprintf(line, sizeof line, tr("Actions: %d"), static_cast<int>(v.actions));
    out.push_back({line, v.actions == 0});
    // The idle rule: at most half of the frames idle, and no long wait.
    std::snprintf(line, sizeof line, tr("Idle %d, wait %d"), static_cast<int>(v.honestIdle), static_cast<int>(v.longestWait));
    out.push_back({line, 2 * v.honestIdle > v.frames});
    if (v.stage < StageDone) {
        out.push_back({tr("Looking for traps..."), false});
        return out;
    }
    const int traps = static_cast<int>(v.trapsLost + v.trapsLonger);
    // "+": the exploration ran out of states, more of them may be traps.
    std::snprintf(line, sizeof line, v.trapsProven ? tr("Traps: %d of %d") : tr("Traps: %d+ of %d"), traps,
                  static_cast<int>(v.firstActions));
    out.push_back({line, traps > 0});
    std::snprintf(line, sizeof line, tr("Difficulty %.1f"), v.difficulty);
    out.push_back({line, false});
    return out;
}

struct EditVerdicts::Shared {
    mutable std::mutex lock;
    std::condition_variable wake;
    EditVerdict latest;
    TextMap pending{};
    uint32_t pendingRevision = 0;
    bool hasPending = false;
    bool stop = false;
    std::atomic<bool> cancel{false};
#if BD_HINT_THREADS
    std::thread worker;
#endif
};

EditVerdicts::EditVerdicts(const EditBudget& budget) : shared_(std::make_shared<Shared>()), budget_(budget) {
#if BD_HINT_THREADS
    std::shared_ptr<Shared> s = shared_;
    const EditBudget b = budget_;
    s->worker = std::thread([s, b] {
        auto map = std::make_unique<TextMap>();
        for (;;) {
            uint32_t revision = 0;
            {
                std::unique_lock<std::mutex> hold(s->lock);
                s->wake.wait(hold, [&] { return s->stop || s->hasPending; });
                if (s->stop) return;
                *map = s->pending;
                revision = s->pendingRevision;
                s->hasPending = false;
                s->cancel.store(false);
            }
            auto show = [](const EditVerdict& v, void* user) {
                Shared& sh = *static_cast<Shared*>(user);
                std::lock_guard<std::mutex> hold(sh.lock);
                if (!sh.hasPending && v.revision == sh.latest.revision) sh.latest = v;
            };
            const EditVerdict v = editVerdicts(*map, revision, b, &s->cancel, show, s.get());
            if (!s->cancel.load()) show(v, s.get());
        }
    });
#endif
}

EditVerdicts::~EditVerdicts() {
#if BD_HINT_THREADS
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->stop = true;
        shared_->cancel.store(true);
    }
    shared_->wake.notify_all();
    shared_->worker.join();
#endif
}

void EditVerdicts::ask(const TextMap& map, uint32_t revision) {
#if BD_HINT_THREADS
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->pending = map;
        shared_->pendingRevision = revision;
        shared_->hasPending = true;
        shared_->latest = EditVerdict{};
        shared_->latest.revision = revision;
        shared_->latest.asked = 1;
        shared_->cancel.store(true);
    }
    shared_->wake.notify_all();
#else
    EditBudget small = budget_;
    small.shortestStates = 20000;
    small.checkStates = 0;
    small.threads = 1;
    const EditVerdict v = editVerdicts(map, revision, small);
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->latest = v;
#endif
}

EditVerdict EditVerdicts::current() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->latest;
}

}  // namespace bd
