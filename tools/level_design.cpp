/*
 * Loads levels with their recorded solutions and measures them against the design rules, first
 * each level alone and then the set as a whole. loadLevelSet supplies the levels, checkLevel plays
 * and searches one of them and returns its figures, and checkSet compares the levels and figures
 * with each other. checkSet cuts the figures into blocks of ten by position, so they must come in
 * level order from 0. A broken rule becomes a Finding unless the Exceptions name it for that
 * level, where level -1 means the whole set. printDesignChecks prints two of the checks for a
 * single level.
 */
#include "tools/level_design.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "rules/rules.h"
#include "session/level_start.h"
#include "session/step.h"
#include "solver/search.h"
#include "world/level.h"
#include "world/level_pack.h"

namespace bd::design {

// The legend characters checkSet counts, once for the "objects" rule and once for "teaching". The
// doubled backslash is a single character of the legend.
const char kRequiredObjects[] = "boExkLwn=HUtTgXaZSDp/\\-:+cmhjlMfs";

// ---- The whole set ----

namespace {

// Fails only when the file cannot be opened; an empty file is read as empty text. Binary mode
// keeps carriage returns, so callers deal with them.
int readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return 1;
}

// Drops the folder and the last four characters, whatever they are: "levels/07_gate.txt" gives
// "07_gate". A name of four characters or fewer stays whole.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 4) name.resize(name.size() - 4);
    return name;
}

}  // namespace

// Stops at the first problem, with the reason in error. A level is added only once both its map
// and its solution have parsed, so after a failure out may hold the levels before the bad one,
// each complete.
int loadLevelSet(const char* dir, std::vector<LevelInput>& out, std::string& error) {
    std::vector<LevelSource> sources;
    if (!findLevelSources(dir, sources, error)) return 0;
    out.clear();
    for (const LevelSource& s : sources) {
        LevelInput in;
        in.number = s.number;
        in.path = s.path;
        in.name = baseName(s.path);
        in.map = std::make_shared<TextMap>();
        if (!readLevelSource(s.path, *in.map, error)) return 0;
        // The solution lies beside the level under the same name: "07_gate.txt" goes with
        // "07_gate.solution". The cut relies on an extension of four characters, dot included.
        const std::string solution = s.path.substr(0, s.path.size() - 4) + ".solution";
        std::string text, why;
        if (!readWhole(solution, text)) {
            error = solution + ":1: cannot be read";
            return 0;
        }
        if (!parseScript(text, in.moves, why)) {
            error = solution + ":" + why.substr(5);  // "line N: reason" becomes "FILE:N: reason"
            return 0;
        }
        out.push_back(std::move(in));
    }
    return 1;
}

namespace {

// The rule names an exceptions file may give after a level number. They must match the names
// passed to add and addLevel, or the exception could not be written. "layout", "runs" and "new"
// come from checkSet but are charged to one level, so they belong here.
const char* const kLevelRules[] = {"finish", "slack", "needs", "idle", "shortest", "layout", "runs", "new",
                                   "actions", "matters", "wait", "trap"};
const char* const kSetRules[] = {"idle-total", "objects", "water-pipes", "curve", "actions-rise", "difficulty", "teaching"};

bool oneOf(const std::string& rule, const char* const* rules, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (rule == rules[i]) return true;
    return false;
}

}  // namespace

// These rules rest on the costly part of checkLevel behind options.deep. "difficulty" is judged in
// checkSet, but only from values the exploration left in the figures.
bool isDeepRule(const std::string& rule) {
    return rule == "matters" || rule == "wait" || rule == "trap" || rule == "difficulty";
}

bool Exceptions::excepts(int level, const std::string& rule) const {
    for (const Entry& e : entries)
        if (e.level == level && e.rule == rule) return true;
    return false;
}

// Each line is a level number or "set", then one or more rules, then an optional reason after '#'.
// A file that cannot be opened means no exceptions and is a success. A bad line ends the reading
// with 0, and the entries before it stay in out.
int readExceptions(const std::string& path, Exceptions& out, std::string& error) {
    out.entries.clear();
    std::string text;
    if (!readWhole(path, text)) return 1;
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // written on Windows
        std::string why;
        // The reason is cut off before the line is split into words, so its words are not taken
        // for rules: "07 slack # tight jump" gives level 7, rule "slack" and the reason "tight
        // jump".
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            why = line.substr(hash + 1);
            while (!why.empty() && why[0] == ' ') why.erase(0, 1);
            line.resize(hash);
        }
        std::istringstream words(line);
        std::string first, rule;
        if (!(words >> first)) continue;
        // Stays -1 for a "set" line, the number checkSet asks with for rules of the whole set.
        int level = -1;
        const bool isSet = first == "set";
        if (!isSet) {
            // Exactly two digits are wanted, so "07" passes and "7" or "007" does not. The number
            // is worked out inside the condition, after the digit tests, so it is computed from
            // digits alone: "42" gives 4 * 10 + 2.
            if (first.size() != 2 || first[0] < '0' || first[0] > '9' || first[1] < '0' || first[1] > '9' ||
                (level = (first[0] - '0') * 10 + (first[1] - '0')) >= kLevelCount) {
                error = path + ":" + std::to_string(n) + ": '" + first + "' is neither a level number 00..50 nor 'set'";
                return 0;
            }
        }
        bool any = false;
        while (words >> rule) {
            // A rule must belong to the kind of line it stands on: "set slack" and "07 curve" are
            // both refused.
            const bool known = isSet ? oneOf(rule, kSetRules, std::size(kSetRules))
                                     : oneOf(rule, kLevelRules, std::size(kLevelRules));
            if (!known) {
                error = path + ":" + std::to_string(n) + ": unknown " + (isSet ? "set" : "level") + " rule '" + rule + "'";
                return 0;
            }
            out.entries.push_back({level, rule, why});
            any = true;
        }
        if (!any) {
            error = path + ":" + std::to_string(n) + ": names no rule";
            return 0;
        }
    }
    return 1;
}

namespace {

// The legend characters of the codes marked present (walls, floor and the hero left out).
std::string objectsPresent(const bool (&present)[kObjectTypeCount]) {
    // Each code is visited once, so an object gives one character however many of it there are,
    // and the order is that of the codes, not of the map.
    std::string out;
    for (int id = 0; id < kObjectTypeCount; ++id)
        if (present[id] && id != Empty && id != Floor && id != Wall && !isHero(id)) out += kLegend[id];
    return out;
}

// Only sets marks and never clears them, which lets newObjects gather what was met over many
// levels in one array. The cells are signed, so isObjectCode has to pass before a cell is used as
// an index.
void markPresent(const int8_t* cells, int n, bool (&present)[kObjectTypeCount]) {
    for (int i = 0; i < n; ++i)
        if (isObjectCode(cells[i])) present[static_cast<uint8_t>(cells[i])] = true;
}

}  // namespace

// A cell has three layers, and all of them are scanned: a level of 10 by 8 gives 240 entries. Only
// the starting map counts, not what appears in play.
std::string objectsOf(const TextMap& m) {
    bool present[kObjectTypeCount] = {};
    markPresent(m.level.cells, m.level.width * m.level.height * 3, present);
    return objectsPresent(present);
}

// Two objects may arrive in the same level only as one of these pairs. The order within a pair
// does not matter, since arrivesAlone tries both; a pair added here loosens the "new" rule for the
// whole set.
const ArrivePair kArrivePairs[] = {
    {'b', 'o', "a ball drops into a box"},
    {'k', 'L', "a key pushed into a lock opens it"},
    {'=', 'H', "a loaded plate opens the gate"},
    {'w', 'n', "a thrown switch lights the nozzles"},
    {'S', 'D', "water runs from a source into a drain"},
    {'f', 'g', "the first heat and the first thing it burns: a keg pushed into fire bursts"},
    {'t', 'T', "one flame lights another: a torch pushed against a lit one catches"},
};
const size_t kArrivePairCount = std::size(kArrivePairs);

// Nothing new or one new object passes, and two pass only as a listed pair: "bo" and "ob" are
// fine, "bk" is not. Three or more fail even if a pair is among them.
bool arrivesAlone(const std::string& fresh) {
    if (fresh.size() <= 1) return true;
    if (fresh.size() > 2) return false;
    for (const ArrivePair& p : kArrivePairs)
        if ((fresh[0] == p.a && fresh[1] == p.b) || (fresh[0] == p.b && fresh[1] == p.a)) return true;
    return false;
}

// Returns one string for each level, at the same index, with the objects of its starting map that
// no earlier level has shown. The result depends on the order of the levels.
std::vector<std::string> newObjects(const std::vector<LevelInput>& levels) {
    std::vector<std::string> out;
    bool met[kObjectTypeCount] = {};
    auto g = std::make_unique<Game>();
    for (const LevelInput& level : levels) {
        std::string fresh;
        // This has to run before the level's own cells are marked as met, or nothing in it would
        // ever count as new.
        for (char c : objectsOf(*level.map))
            if (!met[legendCode(c)]) fresh += c;
        out.push_back(fresh);
        markPresent(level.map->level.cells, level.map->level.width * level.map->level.height * 3, met);
        // What the player sees turn up on the way through the level.
        startGame(*level.map, "", false, *g);
        for (ScriptMove m : level.moves) {
            stepFrame(*g, m, false);
            // An object that first turns up in play is marked as met but not listed as new for
            // this level; a later level that starts with it no longer brings it. Marking before
            // the finish test includes the last frame too.
            markPresent(g->world.map, kMapBytes, met);
            if (levelFinished(*g)) break;
        }
    }
    return out;
}

namespace {

// Frames are counted from 0 in the code and from 1 in the messages: frame 0 reads "frame 1".
std::string frameWord(int frame) { return "frame " + std::to_string(frame + 1); }

}  // namespace

LevelFigures checkLevel(const LevelInput& level, const CheckOptions& options, const Exceptions& exceptions,
                        std::vector<Finding>& findings) {
    LevelFigures f;
    f.number = level.number;
    f.name = level.name;
    f.width = level.map->level.width;
    f.height = level.map->level.height;
    f.objects = objectsOf(*level.map);
    f.frames = static_cast<int>(level.moves.size());
    // Adds one for each frame with a key, so a key held for three frames counts three times.
    for (ScriptMove m : level.moves) f.keys += m != 0;
    // Decides whether a costly check runs at all, while add decides whether its result is
    // reported. Without skipExcepted an excepted rule is still measured and just yields no
    // finding.
    auto wants = [&](const char* rule) { return !(options.skipExcepted && exceptions.excepts(level.number, rule)); };
    auto add = [&](const char* rule, const std::string& why) {
        if (!exceptions.excepts(level.number, rule)) findings.push_back({level.number, rule, why});
    };
    // The same start with an even and an odd count of water steps before it, since water can
    // change the timing. Later measurements are handed these same two games as their starting
    // point.
    auto even = std::make_unique<Game>(), odd = std::make_unique<Game>();
    startGame(*level.map, "", false, *even);
    startGame(*level.map, "", true, *odd);
    const int onEven = framesToFinish(*even, level.moves), onOdd = framesToFinish(*odd, level.moves);
    // The solution must end on its very last frame: one of 40 moves that finishes after 38 fails
    // just like one that never finishes.
    f.finishesBoth = onEven == f.frames && onOdd == f.frames;
    if (!f.finishesBoth)
        add("finish", "the solution does not finish the level in exactly its " + std::to_string(f.frames) +
                          " frames on both water parities (even: " + std::to_string(onEven) + ", odd: " +
                          std::to_string(onOdd) + ")");
    f.idle = idleFrames(*even, level.moves);
    if (f.frames > 0 && 2 * f.idle > f.frames)
        add("idle", std::to_string(f.idle) + " of " + std::to_string(f.frames) +
                        " frames the hero neither moves nor pushes (at most half)");
    if (wants("slack") && f.finishesBoth) {
        f.slackChecked = true;
        // Breaks at the first parity that fails, so f.slack keeps the failing result for the
        // message and the odd run does not overwrite it.
        for (Game* start : {even.get(), odd.get()}) {
            f.slack = checkSlack(*start, level.moves, options.slack, options.maxStates);
            if (!f.slack.ok) break;
        }
        if (!f.slack.ok)
            add("slack", "the key of " + frameWord(f.slack.frame) + " " + std::to_string(f.slack.late) +
                             " frame(s) late " + (f.slack.proven ? "leaves the level unfinishable" :
                                                  "leaves no solution the search could find"));
    }
    const std::string needs = needsOf(*level.map);
    if (needs.empty()) add("needs", "no needs: line naming the objects the level's idea rests on");
    if (wants("needs"))
        for (char c : needs) {
            // Each named object gets its own check. A level solved without it breaks the rule, and
            // so does a search that ran into its state limit, because finding nothing there does
            // not prove the object is needed.
            f.needs.push_back(checkNeed(*level.map, c, options.maxStates));
            const NeedResult& n = f.needs.back();
            if (!n.needed)
                add("needs", std::string("without '") + c + "' the level is still solved, in " +
                                 std::to_string(n.solvedIn) + " frames");
            else if (!n.proven)
                add("needs", std::string("without '") + c + "' no solution was found within " +
                                 std::to_string(options.maxStates) + " states, but the search was not exhaustive");
        }
    if (options.search && wants("shortest")) {
        SearchOptions o;
        o.maxStates = options.maxStates;
        f.shortest = search(*even, o);
        f.searched = true;
        // Where water flows its parity can change the timing: the shipped script must finish on
        // both, so it can be no shorter than the longer of the two shortest ones.
        size_t needed = f.shortest.script.size();
        // The odd start is searched only if the even one was solved and water can matter. With
        // shortest scripts of 40 and 42 frames, needed becomes 42. If the odd search fails, found
        // is cleared, which also keeps checkSet from judging the curve.
        if (f.shortest.found && canHoldWater(*even)) {
            const SearchResult other = search(*odd, o);
            f.shortest.states = std::max(f.shortest.states, other.states);
            if (!other.found) f.shortest.found = false;
            needed = std::max(needed, other.script.size());
        }
        if (!f.shortest.found)
            add("shortest", "the search found no solution within " + std::to_string(f.shortest.states) + " states");
        else if (needed != static_cast<size_t>(f.frames))
            add("shortest", "the shortest solution takes " + std::to_string(needed) + " frames, the shipped one " +
                                std::to_string(f.frames));
    }
    f.actions = actionsOf(*even, level.moves);
    f.honest = honestIdle(*even, level.moves);
    if (level.number >= kPuzzlesFrom && static_cast<int>(f.actions.size()) < kMinActions)
        add("actions", "its solution asks for " + std::to_string(f.actions.size()) + " action(s) (at least " +
                           std::to_string(kMinActions) + " from level " + std::to_string(kPuzzlesFrom) + " on)");
    // Without the deep checks the exploration, difficulty and cost fields keep their initial
    // values.
    if (!options.deep) return f;
    // One exploration serves three rules. "difficulty" belongs to the set, so it is looked up
    // under -1 rather than through wants, which asks for this level's number.
    const bool explore = wants("wait") || wants("trap") || !(options.skipExcepted && exceptions.excepts(-1, "difficulty"));
    if (explore) {
        ExploreOptions eo;
        eo.maxStates = options.exploreStates;
        f.exploration = design::explore(*even, eo);
        f.explored = true;
        const Exploration& x = f.exploration;
        // The wait is measured on the exploration's own solution, so there must be one. The test
        // below takes the unsolved case first and does not reach honestFewest then.
        if (x.shortest > 0) f.honestFewest = honestIdle(*even, x.fewestKeys);
        f.difficulty = difficultyOf(static_cast<int>(f.actions.size()), x.trapShare(), x.nearDeadShare(), x.states);
        if (x.shortest <= 0)
            add("wait", "the exploration found no solution within " + std::to_string(x.states) + " states");
        else if (f.honestFewest.longestWait > kMaxWait)
            add("wait", "the fewest-keys shortest solution idles " + std::to_string(f.honestFewest.longestWait) +
                            " frames in a row from " + frameWord(f.honestFewest.longestAt) + " (at most " +
                            std::to_string(kMaxWait) + ")");
        if (level.number >= kPuzzlesFrom && x.traps() == 0)
            add("trap", "none of its " + std::to_string(x.firstActions.size()) +
                            " natural first actions loses the level or makes it much longer" +
                            (x.complete ? "" : " (the exploration stopped at its budget)"));
    }
    if (wants("matters")) {
        // The costs are compared with the exploration's shortest solution if there is one, else
        // with the length of the recorded solution.
        const int shortest = f.explored && f.exploration.shortest > 0 ? f.exploration.shortest : f.frames;
        f.costs = objectCosts(*level.map, shortest, level.moves, options.maxStates);
        f.costed = true;
        // An unknown effect is reported as well: a search that ran out of states has not shown
        // that the object matters.
        for (const ObjectCost& c : f.costs)
            if (c.effect == ObjectCost::Unchanged || c.effect == ObjectCost::Unknown)
                add("matters", std::string("'") + c.object + "' " + (c.walled ? "walled up" : "taken out") +
                                   (c.effect == ObjectCost::Unchanged
                                        ? " leaves the shortest solution as it is"
                                        : " leaves no answer within " + std::to_string(options.maxStates) + " states"));
    }
    return f;
}

// Returns 1 only if everything asked for holds; a level that cannot be read gives 0. A slack of 0
// or less skips that check. Exceptions are not consulted, and the searches use a fixed limit of a
// million states.
int printDesignChecks(const std::string& levelPath, const std::vector<ScriptMove>& moves, int slack, bool needs) {
    auto map = std::make_unique<TextMap>();
    std::string error;
    if (!readLevelSource(levelPath, *map, error)) {
        std::printf("%s\n", error.c_str());
        return 0;
    }
    int ok = 1;
    auto g = std::make_unique<Game>();
    if (slack > 0)
        for (bool odd : {false, true}) {
            startGame(*map, "", odd, *g);
            const SlackResult r = checkSlack(*g, moves, slack, 1000000);
            if (r.ok) {
                std::printf("slack %d (%s water steps): every key may come that late\n", slack, odd ? "odd" : "even");
            } else {
                std::printf("slack %d (%s water steps): the key of frame %d %d frame(s) late %s\n", slack,
                            odd ? "odd" : "even", r.frame + 1, r.late,
                            r.proven ? "leaves the level unfinishable" : "leaves no solution the search could find");
                ok = 0;
            }
        }
    if (needs) {
        const std::string objects = needsOf(*map);
        if (objects.empty()) {
            std::printf("needs: the level names nothing it needs\n");
            ok = 0;
        }
        for (char c : objects) {
            const NeedResult r = checkNeed(*map, c, 1000000);
            if (r.needed && r.proven)
                std::printf("needs '%c': without it no solution (all %ld states searched)\n", c, r.states);
            else if (r.needed)
                std::printf("needs '%c': without it none found, but the search stopped at %ld states\n", c, r.states);
            else
                std::printf("needs '%c': NOT needed, solved without it in %d frames\n", c, r.solvedIn);
            // A need counts only when the search was exhaustive; "none found, but the search
            // stopped" turns the result to 0 as well.
            ok = ok && r.needed && r.proven;
        }
    }
    return ok;
}

// Length of the longest unbroken run of moves found in both scripts, at any position in either: 1
// 1 2 3 and 1 2 3 4 share 1 2 3, so 3. An empty script gives 0.
int longestSharedRun(const std::vector<ScriptMove>& a, const std::vector<ScriptMove>& b) {
    std::vector<int> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
    int best = 0;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            // cur[j] is the length of the shared run that ends at move i of a and move j of b, so
            // it extends the run ending one move earlier in both, and a mismatch resets it to 0.
            cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : 0;
            best = std::max(best, cur[j]);
        }
        // The old row can be reused without clearing: the inner loop overwrites each entry from 1
        // on, and entry 0 is 0 in both rows.
        std::swap(prev, cur);
    }
    return best;
}

namespace {

// The walls inside a level's outer ring.
std::vector<int> innerWalls(const TextMap& m) {
    // Packs a position as x * 16 + y, so x = 3, y = 5 gives 53. Going by column and then row makes
    // the list ascending as long as y stays below 16, and set_intersection in sameLayout needs
    // sorted input.
    std::vector<int> out;
    for (int x = 1; x + 1 < m.level.width; ++x)
        for (int y = 1; y + 1 < m.level.height; ++y)
            if (m.level.cells[x * m.level.height * 3 + y * 3 + kMiddle] == Wall) out.push_back(x * 16 + y);
    return out;
}

// Two levels share their layout when they are the same size and their inner walls are (almost)
// the same: at least four in five of all the inner walls of either stand in both.
bool sameLayout(const TextMap& a, const TextMap& b) {
    if (a.level.width != b.level.width || a.level.height != b.level.height) return false;
    const std::vector<int> wa = innerWalls(a), wb = innerWalls(b);
    std::vector<int> both;
    std::set_intersection(wa.begin(), wa.end(), wb.begin(), wb.end(), std::back_inserter(both));
    // Walls in either level, with shared ones counted once. With 45 walls each and 40 shared this
    // is 50, and 5 * 40 >= 4 * 50 just makes them the same; with 39 shared it is 195 against 204,
    // and they differ. Two levels of one size without inner walls count as the same.
    const size_t either = wa.size() + wb.size() - both.size();
    return either == 0 || 5 * both.size() >= 4 * either;
}

// Sorts its own copy. An even count takes the upper of the two middle values, so 3, 5, 8, 9 gives
// 8; an empty list gives 0.
long median(std::vector<long> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// The "curve" rule stands last because the function returns before it when a level lacks a
// finished search; a rule added below that return would be skipped along with it.
void checkSet(const std::vector<LevelInput>& levels, const std::vector<LevelFigures>& figures,
              const Exceptions& exceptions, std::vector<Finding>& findings) {
    auto addLevel = [&](int level, const char* rule, const std::string& why) {
        if (!exceptions.excepts(level, rule)) findings.push_back({level, rule, why});
    };
    auto addSet = [&](const char* rule, const std::string& why) {
        if (!exceptions.excepts(-1, rule)) findings.push_back({-1, rule, why});
    };
    // Pairs: a finding belongs to the later level of the two.
    for (size_t j = 0; j < levels.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            if (sameLayout(*levels[i].map, *levels[j].map))
                addLevel(levels[j].number, "layout", "shares its layout with " + levels[i].name);
            const int run = longestSharedRun(levels[i].moves, levels[j].moves);
            if (run >= 20)
                addLevel(levels[j].number, "runs",
                         "its solution shares a run of " + std::to_string(run) + " frames with " + levels[i].name + "'s");
        }
    const std::vector<std::string> fresh = newObjects(levels);
    for (size_t i = 0; i < levels.size(); ++i)
        if (!arrivesAlone(fresh[i]))
            addLevel(levels[i].number, "new",
                     "brings " + std::to_string(fresh[i].size()) + " new objects at once (" + fresh[i] +
                         "): one, or a pair that is one idea (kArrivePairs)");
    long frames = 0, idle = 0;
    for (const LevelFigures& f : figures) {
        frames += f.frames;
        idle += f.idle;
    }
    // Whole-number form of "more than 30%": 300 idle frames of 1000 pass, 301 do not. The frames
    // are summed over the set, so long solutions weigh more than short ones.
    if (10 * idle > 3 * frames)
        addSet("idle-total", std::to_string(idle) + " of " + std::to_string(frames) +
                                 " solution frames are idle (at most 30%)");
    for (const char* c = kRequiredObjects; *c != '\0'; ++c) {
        int uses = 0;
        // Adds one for each level whose starting map holds the object, however many of it stand
        // there.
        for (const LevelFigures& f : figures) uses += f.objects.find(*c) != std::string::npos;
        if (uses < 2)
            addSet("objects", std::string("'") + *c + "' is used in " + std::to_string(uses) + " level(s) (at least 2)");
    }
    // Counts levels with a water source and at least one pipe piece; pipedLate is the part of them
    // from level 30 on. Both minimums must hold.
    int piped = 0, pipedLate = 0;
    for (const LevelFigures& f : figures)
        if (f.objects.find('S') != std::string::npos && f.objects.find_first_of("/\\-:+") != std::string::npos) {
            ++piped;
            pipedLate += f.number >= 30;
        }
    if (piped < 8 || pipedLate < 3)
        addSet("water-pipes", "water with pipes in " + std::to_string(piped) + " levels, " + std::to_string(pipedLate) +
                                  " of them from level 30 on (at least 8 and 3)");
    // Teaching: every object in a few levels, and nothing new in the finale.
    for (const char* c = kRequiredObjects; *c != '\0'; ++c) {
        // The same count as for "objects", but held to kMinTeachingLevels and reported under its
        // own rule, so either one can be excepted alone.
        int uses = 0;
        for (const LevelFigures& f : figures) uses += f.objects.find(*c) != std::string::npos;
        if (uses < kMinTeachingLevels)
            addSet("teaching", std::string("'") + *c + "' is used in " + std::to_string(uses) + " level(s) (at least " +
                                   std::to_string(kMinTeachingLevels) + ")");
    }
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].number > kLastNewObjectLevel && !fresh[i].empty())
            addSet("teaching", levels[i].name + " brings " + fresh[i] + ", which the player has not met (nothing new after level " +
                                   std::to_string(kLastNewObjectLevel) + ")");
    // The actions rise: the median of each ten levels above the ten before.
    {
        std::vector<long> medians;
        for (size_t b = 0; b * 10 < figures.size(); ++b) {
            std::vector<long> acts;
            // The fifth block takes everything from position 40 on, so 51 levels split into 10,
            // 10, 10, 10 and 11 and no tiny last block arises.
            for (size_t i = b * 10; i < figures.size() && (i < b * 10 + 10 || b == 4); ++i)
                acts.push_back(static_cast<long>(figures[i].actions.size()));
            medians.push_back(median(acts));
            if (b == 4) break;
        }
        // The median has to rise strictly: a block with the same median as the one before is
        // reported too.
        for (size_t b = 1; b < medians.size(); ++b)
            if (medians[b] <= medians[b - 1])
                addSet("actions-rise", "levels " + std::to_string(b * 10) + ".. ask for a median of " +
                                           std::to_string(medians[b]) + " actions, no more than the ten before them (" +
                                           std::to_string(medians[b - 1]) + ")");
    }
    // Difficulty rises with the level number.
    bool allExplored = !figures.empty();
    // One level without a difficulty skips the rule for the whole set, since a ranking with gaps
    // would say little about the rise.
    for (const LevelFigures& f : figures) allExplored = allExplored && f.difficulty >= 0;
    if (allExplored) {
        std::vector<double> number, difficulty;
        for (const LevelFigures& f : figures) {
            number.push_back(f.number);
            difficulty.push_back(f.difficulty);
        }
        // Compares the order of the two lists, not the sizes: 1 means the difficulty rises with
        // each level number, and values near 0 mean no relation.
        const double rho = rankCorrelation(number, difficulty);
        if (rho < kMinCurveRank) {
            char text[160];
            std::snprintf(text, sizeof text, "the difficulty rank-correlates %.2f with the level number (at least %.2f)", rho,
                          kMinCurveRank);
            addSet("difficulty", text);
        }
    }
    // The curve: the median states rise from each block of ten levels to the next, and the
    // hardest level is one of the last five.
    bool allSearched = !figures.empty();
    // A search that found nothing says only how many states it tried, so the curve is judged only
    // if each level was solved.
    for (const LevelFigures& f : figures) allSearched = allSearched && f.searched && f.shortest.found;
    if (!allSearched) return;
    std::vector<long> blocks;
    long hardest = 0;
    int hardestLevel = -1;
    for (size_t b = 0; b * 10 < figures.size(); ++b) {
        std::vector<long> states;
        for (size_t i = b * 10; i < figures.size() && (i < b * 10 + 10 || b == 4); ++i) states.push_back(figures[i].shortest.states);
        if (b == 4) {
            blocks.push_back(median(states));
            break;
        }
        blocks.push_back(median(states));
    }
    // On a tie the earlier level stays the hardest, because only a larger count replaces it.
    for (const LevelFigures& f : figures)
        if (f.shortest.states > hardest) {
            hardest = f.shortest.states;
            hardestLevel = f.number;
        }
    for (size_t b = 1; b < blocks.size(); ++b)
        if (blocks[b] <= blocks[b - 1])
            addSet("curve", "levels " + std::to_string(b * 10) + ".. explore a median of " + std::to_string(blocks[b]) +
                                " states, no more than the ten before them (" + std::to_string(blocks[b - 1]) + ")");
    // With 51 figures the hardest level must be 46 or later. This compares a level number with a
    // count, so it relies on the numbers running from 0 without gaps.
    if (hardestLevel < static_cast<int>(figures.size()) - 5)
        addSet("curve", "the hardest level (" + std::to_string(hardest) + " states) is level " +
                            std::to_string(hardestLevel) + ", not one of the last five");
}

}  // namespace bd::design
