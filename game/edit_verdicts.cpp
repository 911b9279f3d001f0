/*
 * Judges an edited level with the solver in stages and keeps the newest answer where the frame
 * loop can copy it. editVerdicts does the searching from start to end and hands partial answers to
 * a callback. EditVerdicts feeds it from a one-place mailbox on a worker thread or, without
 * threads, passes the question to a remote or answers it inside ask(). The revision number ties an
 * answer to its question, so late answers to older edits are dropped. packVerdict and
 * unpackVerdict carry a verdict between module instances and must agree on the order of fields.
 */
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

// Marks the object ids that occur, then walks the ids in order, so an object placed five times
// still gives one character and the order does not depend on the map's layout.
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

// The stage is moved on before each progress call, so it names the work still running and the
// results before it are filled in: a verdict at StageNeeds already has its lateOk. When cancelled
// it returns what it has, with the unreached fields at their defaults.
EditVerdict editVerdicts(const TextMap& map, uint32_t revision, const EditBudget& budget, const std::atomic<bool>* cancel,
                         void (*progress)(const EditVerdict&, void* user), void* user) {
    const auto began = std::chrono::steady_clock::now();
    auto stopped = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    EditVerdict v;
    v.revision = revision;
    v.asked = 1;
    // editProblem fills this level from the map, and the searches below run on it rather than on
    // the map handed in.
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
    // Return before r is read: a search cut short says nothing about the level, and finish must
    // stay FinishUnknown rather than become FinishOverBudget.
    if (stopped()) return v;
    v.states = r.states;
    v.finish = r.found ? FinishYes : r.exhaustive ? FinishNo : FinishOverBudget;
    v.shortestSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (r.found) {
        v.shortest = r.script;
        v.frames = static_cast<int32_t>(r.script.size());
        // The script has one move per frame and 0 means no key. Right, none, none, up gives 4
        // frames and 2 keys.
        for (ScriptMove m : r.script) v.keys += m != 0 ? 1 : 0;
        v.idle = design::idleFrames(*start, v.shortest);
        // The same way is played from a start with the odd water step. Where no water can be held
        // the second play is skipped and bothWaters stays -1.
        if (design::canHoldWater(*start)) {
            auto odd = std::make_unique<Game>();
            design::startGame(level, "", true, *odd);
            v.bothWaters = design::framesToFinish(*odd, v.shortest) > 0 ? 1 : 0;
        }
    }
    // The later stages all measure the shortest way, so without one the work ends here. A
    // checkStates of 0, as ask() uses without threads, ends it here too.
    v.stage = r.found && budget.checkStates > 0 ? StageLate : StageDone;
    if (progress != nullptr) progress(v, user);
    if (v.stage == StageDone) return v;

    const design::SlackResult late = design::checkSlack(*start, v.shortest, kEditLateFrames, budget.checkStates, cancel);
    if (stopped()) return v;
    // Only a proven failure counts as 0. A failure that the budget left unproven becomes -1, not
    // known.
    v.lateOk = late.ok ? 1 : late.proven ? 0 : -1;
    v.lateFrame = late.frame;
    v.late = late.late;
    v.stage = StageNeeds;
    if (progress != nullptr) progress(v, user);

    for (char c : checkedObjects(level)) {
        // Needed with proof goes to needed, needed without proof to unknown, and the rest to
        // notNeeded. The stop check comes first so that an interrupted search adds no character to
        // a list.
        const design::NeedResult n = design::checkNeed(level, c, budget.checkStates, cancel);
        if (stopped()) return v;
        (n.needed && n.proven ? v.needed : n.needed ? v.unknown : v.notNeeded) += c;
        if (progress != nullptr) progress(v, user);
    }

    const std::vector<design::Action> acts = design::actionsOf(*start, v.shortest);
    v.actions = static_cast<int32_t>(acts.size());
    // A switch may stand in either state when it is thrown, so both legend characters count as
    // throws.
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
    // Lost and Longer are counted apart and other verdicts in neither, so the two counts together
    // cannot exceed firstActions.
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

namespace {

// 1048576 bytes. unpackVerdict refuses a larger block before reading any of it.
constexpr size_t kMostVerdictBytes = 1u << 20;

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::string& text) {
    put32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A read past the end clears ok for good, and later reads then give 0 or an empty text. The caller
// can therefore read a whole record and test ok once. `at` never passes n, so n - at cannot wrap.
struct Reader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    bool ok = true;
    uint32_t get32() {
        if (!ok || n - at < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    int32_t getInt() { return static_cast<int32_t>(get32()); }
    std::string getText() {
        const uint32_t len = get32();
        // The length is compared with what is left, not added to `at`, so a huge length cannot
        // overflow the test.
        if (!ok || n - at < len) {
            ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(p + at), len);
        at += len;
        return text;
    }
};

}  // namespace

std::vector<uint8_t> packVerdict(const EditVerdict& v) {
    std::vector<uint8_t> out;
    // unpackVerdict reads these back by position, so a field added or moved here must change there
    // too. Negative values survive the casts: -1 travels as 0xFFFFFFFF.
    const int32_t ints[] = {static_cast<int32_t>(v.revision), v.asked, v.stage, v.finish, v.frames, v.keys,
                            v.idle, v.bothWaters, v.lateOk, v.lateFrame, v.late, v.actions, v.throws, v.honestIdle,
                            v.longestWait, v.firstActions, v.trapsLost, v.trapsLonger, v.trapsProven};
    for (int32_t i : ints) put32(out, static_cast<uint32_t>(i));
    // Sent as two halves, low one first, because long may be 32 or 64 bits wide on either side.
    const uint64_t states = static_cast<uint64_t>(v.states);
    put32(out, static_cast<uint32_t>(states));
    put32(out, static_cast<uint32_t>(states >> 32));
    // The seconds in microseconds: the strip shows no finer.
    put32(out, static_cast<uint32_t>(v.shortestSeconds * 1e6));
    // The cast cuts rather than rounds: 2.3456 is sent as 2345 and comes back as 2.345.
    put32(out, static_cast<uint32_t>(v.difficulty * 1000));  // to a thousandth
    for (const std::string* text : {&v.problem, &v.needed, &v.notNeeded, &v.unknown, &v.needsLine}) putText(out, *text);
    put32(out, static_cast<uint32_t>(v.shortest.size()));
    for (ScriptMove m : v.shortest) out.push_back(static_cast<uint8_t>(m));
    return out;
}

// Reads into a verdict of its own and moves it to `out` at the very end, so `out` is untouched
// when this returns false.
bool unpackVerdict(const uint8_t* bytes, size_t size, EditVerdict& out) {
    if (bytes == nullptr || size > kMostVerdictBytes) return false;
    Reader r{bytes, size};
    EditVerdict v;
    v.revision = r.get32();
    int32_t* ints[] = {&v.asked,      &v.stage,      &v.finish,     &v.frames,      &v.keys,         &v.idle,
                       &v.bothWaters, &v.lateOk,     &v.lateFrame,  &v.late,        &v.actions,      &v.throws,
                       &v.honestIdle, &v.longestWait, &v.firstActions, &v.trapsLost, &v.trapsLonger, &v.trapsProven};
    for (int32_t* i : ints) *i = r.getInt();
    const uint64_t low = r.get32(), high = r.get32();
    v.states = static_cast<long>(low | high << 32);
    v.shortestSeconds = r.get32() / 1e6;
    v.difficulty = r.get32() / 1000.0;
    for (std::string* text : {&v.problem, &v.needed, &v.notNeeded, &v.unknown, &v.needsLine}) *text = r.getText();
    const uint32_t moves = r.get32();
    // The moves are one byte each and come last, so their count must equal the bytes left: 10
    // moves with 9 or 11 bytes remaining are refused. The stage is checked because it came in as a
    // plain number.
    if (!r.ok || size - r.at != moves || v.stage < StageShortest || v.stage > StageDone) return false;
    v.shortest.assign(bytes + r.at, bytes + size);
    out = std::move(v);
    return true;
}

namespace {

// Not owned: the table handed to setEditVerdictRemote has to outlive its use here.
const EditVerdictRemote* remote = nullptr;
// Guards `live`. deliver takes this lock first and then the Shared one; code that needs both must
// keep that order or it can deadlock.
std::mutex liveLock;
EditVerdicts* live = nullptr;  // the one that asked last

}  // namespace

void setEditVerdictRemote(const EditVerdictRemote* r) { remote = r; }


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
    // With 100 frames, 50 idle ones give no warning and 51 do.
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

// Held by the owner and its worker together. `lock` guards the plain fields; cancel is atomic
// because a running search polls it without the lock. There is room for one pending question, so a
// newer one replaces it.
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
    {
        std::lock_guard<std::mutex> hold(liveLock);
        live = this;
    }
#if BD_HINT_THREADS
    std::shared_ptr<Shared> s = shared_;
    const EditBudget b = budget_;
    // The thread captures copies of the shared pointer and the budget, not `this`, so it does not
    // depend on the EditVerdicts object itself.
    s->worker = std::thread([s, b] {
        auto map = std::make_unique<TextMap>();
        for (;;) {
            uint32_t revision = 0;
            {
                std::unique_lock<std::mutex> hold(s->lock);
                // The condition is tested before sleeping, so a question asked before the worker
                // got here is not missed. stop is looked at first, and a question still pending at
                // shutdown is dropped.
                s->wake.wait(hold, [&] { return s->stop || s->hasPending; });
                if (s->stop) return;
                *map = s->pending;
                revision = s->pendingRevision;
                s->hasPending = false;
                // Lowered under the same lock that takes the question. An ask() that comes later
                // raises it again, and that request to stop cannot be wiped out here.
                s->cancel.store(false);
            }
            auto show = [](const EditVerdict& v, void* user) {
                Shared& sh = *static_cast<Shared*>(user);
                std::lock_guard<std::mutex> hold(sh.lock);
                // Checked under the lock: once a newer question waits, an answer to the old one
                // must not cover the reset that ask() made.
                if (!sh.hasPending && v.revision == sh.latest.revision) sh.latest = v;
            };
            const EditVerdict v = editVerdicts(*map, revision, b, &s->cancel, show, s.get());
            // editVerdicts returns its last stage without a progress call, so the final answer is
            // published here. A cancelled one is incomplete and is left out.
            if (!s->cancel.load()) show(v, s.get());
        }
    });
#endif
}

EditVerdicts::~EditVerdicts() {
    {
        std::lock_guard<std::mutex> hold(liveLock);
        // A newer EditVerdicts may have registered since, and its entry must stay.
        if (live == this) live = nullptr;
    }
#if BD_HINT_THREADS
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Both flags are needed: cancel ends a running search and stop ends the loop. The join
        // must come before the std::thread is destroyed, since destroying a joinable one
        // terminates the program.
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
        // The old answer is cleared at once, so current() reports the new revision with nothing
        // known yet instead of a verdict on the level before.
        shared_->latest = EditVerdict{};
        shared_->latest.revision = revision;
        shared_->latest.asked = 1;
        shared_->cancel.store(true);
    }
    shared_->wake.notify_all();
#else
    if (remote != nullptr && remote->ask(editSourceText(map), revision, budget_)) {
        std::lock_guard<std::mutex> hold(shared_->lock);
        shared_->latest = EditVerdict{};
        shared_->latest.revision = revision;
        shared_->latest.asked = 1;
        return;
    }
    EditBudget small = budget_;
    small.shortestStates = 20000;
    // No checkStates means that editVerdicts stops after its first stage. The search runs before
    // the lock is taken.
    small.checkStates = 0;
    small.threads = 1;
    const EditVerdict v = editVerdicts(map, revision, small);
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->latest = v;
#endif
}

// liveLock is held throughout, and the destructor needs it too, so the object cannot go away
// midway. An equal stage is accepted because StageNeeds is reported once for each object.
int EditVerdicts::deliver(const EditVerdict& v) {
    std::lock_guard<std::mutex> hold(liveLock);
    if (live == nullptr) return 0;
    Shared& s = *live->shared_;
    std::lock_guard<std::mutex> holdLatest(s.lock);
    // Only a later stage of the latest question.
    if (!s.latest.asked || v.revision != s.latest.revision || v.stage < s.latest.stage) return 0;
    s.latest = v;
    return 1;
}

EditVerdict EditVerdicts::current() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->latest;
}

}  // namespace bd
