#include "tools/level_evolve.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "tools/level_design.h"
#include "tools/level_measures.h"
#include "world/level_pack.h"

namespace bd::design {

double candidateScore(int actions, double trapShare, double nearDeadShare, long states, int longestWait) {
    return difficultyOf(actions, trapShare, nearDeadShare, states) - 0.1 * std::max(0, longestWait - kMaxWait);
}

namespace {

// A small generator of our own: the same numbers on every platform and library.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

int8_t* cellAt(TextMap& m, int x, int y) { return m.level.cells + x * m.level.height * 3 + y * 3; }

bool plainFloor(const int8_t* c) {
    return (c[kGround] == Floor || c[kGround] == Empty) && c[kMiddle] == Empty && c[kTop] == Empty;
}
bool wallCell(const int8_t* c) { return c[kMiddle] == Wall && c[kTop] == Empty; }
bool holdsHero(const int8_t* c) { return isAnyHero(c[kMiddle]); }
bool holdsExit(const int8_t* c) { return c[kMiddle] == ExitDoor || c[kTop] == Exit; }
// A cell with something in it that an edit may move, copy or take away.
bool piece(const int8_t* c) { return !plainFloor(c) && !wallCell(c); }

// What a cleared cell is floored with: floor where the map lays any, else nothing (a map that
// leaves its ground out).
int8_t floorOf(const TextMap& m) {
    for (int i = 0; i < m.level.width * m.level.height * 3; i += 3)
        if (m.level.cells[i + kGround] == Floor) return Floor;
    return Empty;
}

// The legend character that names what a cell holds: its middle, else its ground, else its top.
char pieceChar(const int8_t* c) {
    return kLegend[static_cast<uint8_t>(c[kMiddle] != Empty                          ? c[kMiddle]
                                        : c[kGround] != Floor && c[kGround] != Empty ? c[kGround]
                                                                                     : c[kTop])];
}

int countOf(const TextMap& m, int id) {
    int n = 0;
    for (int i = 0; i < m.level.width * m.level.height * 3; ++i) n += m.level.cells[i] == id;
    return n;
}

// One random edit inside the outer ring; false when the one drawn cannot be made here.
bool edit(TextMap& m, Random& r, const std::string& needs, std::string& said) {
    const int w = m.level.width, h = m.level.height;
    if (w < 3 || h < 3) return false;
    auto randomInner = [&](int& x, int& y) {
        x = 1 + r.below(w - 2);
        y = 1 + r.below(h - 2);
    };
    int x = 0, y = 0, tx = 0, ty = 0;
    randomInner(x, y);
    const int8_t floor = floorOf(m);
    int8_t* c = cellAt(m, x, y);
    char text[64];
    const int kind = r.below(5);
    switch (kind) {
        case 0:  // a wall up
            if (!plainFloor(c)) return false;
            c[kMiddle] = Wall;
            std::snprintf(text, sizeof text, "wall+%d,%d ", x, y);
            break;
        case 1:  // a wall down
            if (!wallCell(c)) return false;
            c[kGround] = floor;
            c[kMiddle] = Empty;
            std::snprintf(text, sizeof text, "wall-%d,%d ", x, y);
            break;
        case 2:  // a piece (or the hero) moved to a free cell
        case 3: {  // a piece copied to a free cell
            const bool copy = kind == 3;
            if (!piece(c) || (copy && (holdsHero(c) || holdsExit(c)))) return false;
            randomInner(tx, ty);
            int8_t* to = cellAt(m, tx, ty);
            if (!plainFloor(to)) return false;
            const char what = pieceChar(c);
            std::memcpy(to, c, 3);
            if (!copy) {
                c[kGround] = floor;
                c[kMiddle] = Empty;
                c[kTop] = Empty;
            }
            std::snprintf(text, sizeof text, "%s%c%d,%d>%d,%d ", copy ? "copy" : "move", what, x, y, tx, ty);
            break;
        }
        default: {  // a piece taken away, unless it is the last of what the level needs
            if (!piece(c) || holdsHero(c) || holdsExit(c)) return false;
            for (int k = 0; k < kLayers; ++k)
                if (c[k] != Empty && c[k] != Floor && needs.find(kLegend[c[k]]) != std::string::npos && countOf(m, c[k]) <= 1)
                    return false;
            const char gone = pieceChar(c);
            c[kGround] = floor;
            c[kMiddle] = Empty;
            c[kTop] = Empty;
            std::snprintf(text, sizeof text, "drop%c%d,%d ", gone, x, y);
            break;
        }
    }
    said += text;
    return true;
}

std::string cellsKey(const TextMap& m) {
    return std::string(reinterpret_cast<const char*>(m.level.cells), static_cast<size_t>(m.level.width * m.level.height * 3));
}

// Scores a map: 1 when it is proven (solvable on both parities, fully explored); 0 with why.
int measure(const TextMap& m, const EvolveOptions& o, Candidate& out, std::string& why) {
    char error[256] = "";
    if (!checkLevelSource(m, error, sizeof error)) {
        why = error;
        return 0;
    }
    auto even = std::make_unique<Game>(), odd = std::make_unique<Game>();
    startGame(m, "", false, *even);
    ExploreOptions eo;
    eo.maxStates = o.maxStates;
    eo.memoryLimit = o.memoryLimit;
    const Exploration x = explore(*even, eo);
    if (!x.complete) {
        why = "not fully explored within " + std::to_string(o.maxStates) + " states";
        return 0;
    }
    if (x.shortest <= 0) {
        why = "no solution";
        return 0;
    }
    // Where water flows the level may start on either parity, and one script must finish both.
    std::vector<ScriptMove> script = x.fewestKeys;
    if (canHoldWater(*even)) {
        startGame(m, "", true, *odd);
        if (framesToFinish(*odd, script) != static_cast<int>(script.size())) {
            ExploreOptions oo = eo;
            oo.stopAtShortest = true;
            const Exploration y = explore(*odd, oo);
            if (y.shortest <= 0) {
                why = "not finished on the odd water parity within the budget";
                return 0;
            }
            if (framesToFinish(*even, y.fewestKeys) != y.shortest) {
                why = "no shortest script finishes on both water parities";
                return 0;
            }
            script = y.fewestKeys;
        }
    }
    const HonestIdle idle = honestIdle(*even, script);
    out.actions = static_cast<int>(actionsOf(*even, script).size());
    out.traps = x.traps();
    out.firstActions = static_cast<int>(x.firstActions.size());
    out.nearDeadShare = x.nearDeadShare();
    out.frames = static_cast<int>(script.size());
    out.keys = 0;
    for (ScriptMove k : script) out.keys += k != 0;
    out.longestWait = idle.longestWait;
    out.states = x.states;
    out.solution = script;
    out.score = candidateScore(out.actions, x.trapShare(), x.nearDeadShare(), x.states, idle.longestWait);
    return 1;
}

int needsHold(const TextMap& m, const std::string& needs, long maxStates, std::string& why) {
    for (char c : needs) {
        if (objectsOf(m).find(c) == std::string::npos) {
            why = std::string("'") + c + "' is gone";
            return 0;
        }
        const NeedResult r = checkNeed(m, c, maxStates);
        if (!r.needed || !r.proven) {
            why = std::string("'") + c + (r.needed ? "' not proven needed" : "' not needed");
            return 0;
        }
    }
    return 1;
}

}  // namespace

EvolveResult evolve(const TextMap& seedMap, const EvolveOptions& options) {
    EvolveResult result;
    const auto began = std::chrono::steady_clock::now();
    const std::string needs = options.needs.empty() ? needsOf(seedMap) : options.needs;
    Random random{options.seed * 0x2545f4914f6cdd1dull + 1};
    std::unordered_set<std::string> seen;
    std::vector<Candidate>& best = result.best;
    auto ranksBefore = [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score > b.score : a.round < b.round;
    };
    auto wouldKeep = [&](double score) {
        return static_cast<int>(best.size()) < options.keep || score > best.back().score;
    };
    // Variants solved by the same script are one proposal: the better scoring one stands for it.
    auto sameAsKept = [&](const Candidate& c) {
        for (size_t i = 0; i < best.size(); ++i)
            if (best[i].solution == c.solution) {
                if (c.score > best[i].score) {
                    best.erase(best.begin() + static_cast<long>(i));
                    return false;
                }
                return true;
            }
        return false;
    };
    auto keep = [&](Candidate c) {
        best.insert(std::upper_bound(best.begin(), best.end(), c, ranksBefore), std::move(c));
        if (static_cast<int>(best.size()) > options.keep) best.pop_back();
    };
    {
        Candidate c;
        c.map = std::make_shared<TextMap>(seedMap);
        seen.insert(cellsKey(seedMap));
        std::string why;
        if (measure(seedMap, options, c, why) && needsHold(seedMap, needs, options.maxStates, why))
            keep(std::move(c));
        else
            result.seedProblem = why;
    }
    // Rounds go in batches of a fixed size: a batch is drawn from the best kept before it, its
    // candidates measured side by side, then taken in their order, so that the answer does not
    // depend on the number of threads.
    constexpr int kBatch = 8;
    struct Trial {
        Candidate c;
        int state = 0;  // 0 not made (a repeat or no edit), 1 not proven, 2 proven, 3 proven and needs held
    };
    std::vector<Trial> batch;
    for (int round = 1; round <= options.rounds;) {
        if (options.maxSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >= options.maxSeconds) {
            result.stoppedByTime = true;
            break;
        }
        batch.assign(static_cast<size_t>(std::min(kBatch, options.rounds - round + 1)), Trial{});
        for (Trial& t : batch) {
            // A parent: one of the best so far, or the seed while none is.
            const TextMap& parent =
                best.empty() ? seedMap : *best[static_cast<size_t>(random.below(static_cast<int>(best.size())))].map;
            auto child = std::make_shared<TextMap>(parent);
            std::string said;
            const int edits = 1 + random.below(std::max(1, options.maxEdits));
            for (int e = 0, tries = 0; e < edits && tries < 50; ++tries) e += edit(*child, random, needs, said);
            t.c.round = round++;
            if (said.empty() || !seen.insert(cellsKey(*child)).second) continue;
            said.pop_back();
            t.c.map = child;
            t.c.edits = said;
            t.state = 1;
        }
        const double bar = static_cast<int>(best.size()) < options.keep ? -1e300 : best.back().score;
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < batch.size();) {
                Trial& t = batch[i];
                std::string why;
                if (t.state == 0 || !measure(*t.c.map, options, t.c, why)) continue;
                t.state = 2;
                // Only what could enter the best kept is worth the needs proofs.
                if (t.c.score > bar && needsHold(*t.c.map, needs, options.maxStates, why)) t.state = 3;
            }
        };
        std::vector<std::thread> pool;
        for (int j = 1; j < std::min(options.jobs, kBatch); ++j) pool.emplace_back(work);
        work();
        for (std::thread& th : pool) th.join();
        for (Trial& t : batch) {
            ++result.tried;
            result.proven += t.state >= 2;
            result.rejected += t.state <= 1;
            result.needsFailed += t.state == 2 && t.c.score > bar;
            if (t.state == 3 && wouldKeep(t.c.score) && !sameAsKept(t.c)) keep(std::move(t.c));
        }
    }
    return result;
}

}  // namespace bd::design
