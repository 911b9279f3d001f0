/*
 * Builds playable states from text maps and judges levels by playing scripts and searching from
 * those states. Scripts are replayed frame by frame on private copies of a Game, so the caller's
 * start state is left as it was. The slack check first tries cheap variations of the known script
 * and falls back on a bounded search, while the need check goes straight to searching with an
 * object taken out. A search that ends without a solution is proof only when it was exhaustive,
 * which is why results carry a separate proven flag.
 */
#include "solver/level_checks.h"

#include <cstring>
#include <memory>

#include "rules/rules.h"
#include "session/level_start.h"
#include "session/step.h"
#include "solver/search.h"
#include "world/level.h"

namespace bd::design {

void startGame(const TextMap& map, const std::string& remove, bool oddSteps, Game& game) {
    auto table = std::make_unique<LevelTable>();
    table->levels[0] = map.level;
    const int n = map.level.width * map.level.height * 3;
    // Edits only the table's own copy of the level, so `map` keeps its objects. The id > 0 test
    // skips characters whose code is zero or negative.
    for (char c : remove) {
        const int id = legendCode(c);
        for (int i = 0; id > 0 && i < n; ++i)
            if (table->levels[0].cells[i] == id) table->levels[0].cells[i] = Empty;
    }
    std::memset(&game, 0, sizeof game);
    // Must follow the memset, which would wipe the counter.
    if (oddSteps) game.water.stepCounter = 1;
    game.phase = Playing;
    startLevel(game, *table, 0);
}

SearchResult search(const Game& start, const SearchOptions& options) {
    solver::SearchOptions o;
    o.maxStates = static_cast<uint64_t>(options.maxStates);
    o.reachX = options.reachX;
    o.reachY = options.reachY;
    o.cancel = options.cancel;
    o.threads = options.threads;
    const solver::SearchResult r = solver::search(start, o);
    SearchResult out;
    out.found = r.outcome == solver::Outcome::Solved;
    out.exhaustive = solver::exhaustive(r.outcome);
    out.states = static_cast<long>(r.states);
    out.depth = r.framesSearched;
    out.script.assign(r.moves.begin(), r.moves.end());
    return out;
}

// The count is one-based: finishing on moves[2] returns 3. An empty script returns -1, since the
// state is tested only after a step.
int framesToFinish(const Game& start, const std::vector<ScriptMove>& moves) {
    auto g = std::make_unique<Game>(start);
    for (size_t i = 0; i < moves.size(); ++i) {
        stepFrame(*g, moves[i], false);
        if (levelFinished(*g)) return static_cast<int>(i + 1);
    }
    return -1;
}

bool canHoldWater(const Game& g) {
    if (g.water.sourceCount > 0) return true;
    for (int i = 0; i < kMapBytes; ++i)
        if (g.world.map[i] == Spring) return true;
    return false;
}

namespace {

// The map with the hero's facing left out.
void facingFree(const World& w, int8_t* out) {
    for (int i = 0; i < kMapBytes; ++i) {
        int8_t id = w.map[i];
        if (id == HeroRight) id = HeroLeft;
        if (id == BurntHeroRight) id = BurntHeroLeft;
        out[i] = id;
    }
}

}  // namespace

// Only the map cells are compared, with facing evened out, so a key that merely turns the hero
// counts as changing nothing.
bool keyChangesNothing(const Game& now, ScriptMove m) {
    // The same frame with a rule step but no request: whatever differs is the key's doing.
    auto with = std::make_unique<Game>(now), without = std::make_unique<Game>(now);
    stepFrame(*with, m, false);
    bringRuleStepForward(*without);
    // Clears a request already held in the copied state, which would otherwise act in the
    // comparison frame.
    without->hero.directionRequest = 0;
    stepFrame(*without, 0, false);
    int8_t a[kMapBytes], b[kMapBytes];
    facingFree(with->world, a);
    facingFree(without->world, b);
    return std::memcmp(a, b, sizeof a) == 0;
}

int idleFrames(const Game& start, const std::vector<ScriptMove>& moves) {
    auto g = std::make_unique<Game>(start);
    int idle = 0;
    for (ScriptMove m : moves) {
        // Judged before the step, because the question is what the key does in the state it is
        // pressed in.
        if (m == 0 || keyChangesNothing(*g, m)) ++idle;
        stepFrame(*g, m, false);
        if (levelFinished(*g)) break;
    }
    return idle;
}

namespace {

// Can the level be finished from g? The rest of the script as it stands, the rest with `late`
// wait frames taken out of it, or a search.
bool finishableFrom(const Game& g, const std::vector<ScriptMove>& rest, int late, long maxStates, bool& proven,
                    const std::atomic<bool>* cancel) {
    proven = true;
    if (framesToFinish(g, rest) > 0) return true;
    std::vector<ScriptMove> shifted = rest;
    int dropped = 0;
    // After an erase, i stays put because the next move slides into its place. With late = 2, 3 0
    // 0 0 1 becomes 3 0 1.
    for (size_t i = 0; i < shifted.size() && dropped < late;)
        if (shifted[i] == 0) {
            shifted.erase(shifted.begin() + static_cast<long>(i));
            ++dropped;
        } else {
            ++i;
        }
    if (dropped > 0 && framesToFinish(g, shifted) > 0) return true;
    // Solutions let time pass by pressing keys against a wall: take the lateness out of one of
    // the first such runs instead.
    int tries = 0;
    for (size_t j = 1; j + static_cast<size_t>(late) <= rest.size() && tries < 8; ++j) {
        // Accepts j only as the second move of a run, so each run is tried once. With late = 2, 2
        // 2 2 2 1 is cut at j = 1 to 2 2 1. A run shorter than the cut loses the moves after it
        // too.
        if (rest[j] != rest[j - 1] || (j >= 2 && rest[j - 1] == rest[j - 2])) continue;
        ++tries;
        std::vector<ScriptMove> cut = rest;
        cut.erase(cut.begin() + static_cast<long>(j), cut.begin() + static_cast<long>(j) + late);
        if (framesToFinish(g, cut) > 0) return true;
    }
    SearchOptions o;
    o.maxStates = maxStates;
    o.cancel = cancel;
    const SearchResult r = search(g, o);
    proven = r.found || r.exhaustive;
    return r.found;
}

}  // namespace

// `g` follows the script on time, while `late` restarts from it at each key press and gains one
// wait per pass. The first failure ends the check, so it reports the earliest such key and its
// smallest failing delay.
SlackResult checkSlack(const Game& start, const std::vector<ScriptMove>& moves, int slack, long maxStates,
                       const std::atomic<bool>* cancel) {
    SlackResult result;
    auto g = std::make_unique<Game>(start), late = std::make_unique<Game>();
    for (size_t i = 0; i < moves.size(); ++i) {
        if (moves[i] != 0) {
            *late = *g;
            for (int d = 1; d <= slack; ++d) {
                stepFrame(*late, 0, false);
                // Waiting alone finished the level, so longer delays need no test.
                if (levelFinished(*late)) break;
                const std::vector<ScriptMove> rest(moves.begin() + static_cast<long>(i), moves.end());
                bool proven = true;
                if (!finishableFrom(*late, rest, d, maxStates, proven, cancel)) {
                    result.ok = false;
                    result.frame = static_cast<int>(i);
                    result.late = d;
                    result.proven = proven;
                    return result;
                }
            }
        }
        stepFrame(*g, moves[i], false);
        if (levelFinished(*g)) break;
    }
    return result;
}

std::string needsOf(const TextMap& map) {
    std::string out;
    for (const char* c = map.needs; *c != '\0'; ++c)
        if (*c != ' ') out += *c;
    return out;
}

// Both step parities are tried, and one solution from either shows the object is not needed. If
// neither is solved but a search ran out of states, needed stays true with proven false.
NeedResult checkNeed(const TextMap& map, char object, long maxStates, const std::atomic<bool>* cancel) {
    NeedResult r;
    r.object = object;
    r.needed = true;
    r.proven = true;
    auto g = std::make_unique<Game>();
    for (bool odd : {false, true}) {
        startGame(map, std::string(1, object), odd, *g);
        SearchOptions o;
        o.maxStates = maxStates;
        o.cancel = cancel;
        const SearchResult s = search(*g, o);
        r.states += s.states;
        if (s.found) {
            r.needed = false;
            r.solvedIn = static_cast<int>(s.script.size());
            return r;
        }
        if (!s.exhaustive) r.proven = false;
    }
    return r;
}

}  // namespace bd::design
