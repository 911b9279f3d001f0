// The level designer's checks: what makes a level a fair puzzle rather than just a finishable
// map. Each level's idea is needed (taking out any object its `needs:` line names leaves it
// unsolvable), its timing forgives a late key, its solution is mostly walking and pushing rather
// than waiting, and it is the shortest there is; across the set the levels look and play
// differently, every object is used, and the difficulty rises. barrowdeep-tool's `check --slack`,
// `check --needs` and `levels-report`, and the levels test, all use these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/script.h"
#include "solver/level_checks.h"
#include "tools/level_measures.h"
#include "world/state.h"
#include "world/text_map.h"

namespace bd::design {



// ---- The whole set ----

// One level as the checks see it.
struct LevelInput {
    int number = -1;
    std::string path;      // the level source
    std::string name;      // NN-name
    std::shared_ptr<TextMap> map;
    std::vector<ScriptMove> moves;  // its shipped solution
};

// The 51 sources of a folder with their solutions. Returns 1, or 0 with "FILE:LINE: reason".
int loadLevelSet(const char* dir, std::vector<LevelInput>& out, std::string& error);

// Levels not yet brought up to the rules, by rule, as the folder's `exceptions` file lists them:
//   NN rule rule ...   # why
//   set rule ...       # a rule of the whole set
// Level rules: finish slack needs idle shortest layout runs new actions matters wait trap.
// Set rules: idle-total objects water-pipes curve actions-rise difficulty teaching.
struct Exceptions {
    struct Entry {
        int level;  // -1 for the set
        std::string rule;
        std::string why;
    };
    std::vector<Entry> entries;
    bool excepts(int level, const std::string& rule) const;
};
// A missing file is an empty list. Returns 1, or 0 with "FILE:LINE: reason".
int readExceptions(const std::string& path, Exceptions& out, std::string& error);

struct Finding {
    int level;  // -1 for the set
    std::string rule;
    std::string why;
};

// What the checks measure of one level.
struct LevelFigures {
    int number = -1;
    std::string name;
    int width = 0, height = 0;
    std::string objects;  // legend characters present (walls, floor and hero left out)
    int frames = 0, keys = 0, idle = 0;
    bool finishesBoth = false;
    SlackResult slack;
    bool slackChecked = false;
    std::vector<NeedResult> needs;
    bool searched = false;
    SearchResult shortest;  // from the start, the longer of the two water parities where water flows
    // The decisions, on the shipped solution.
    std::vector<Action> actions;
    HonestIdle honest;
    // The deep measures (CheckOptions::deep), on the even water parity: every reachable state,
    // with the fewest-keys shortest solution and its idle, and what each object costs.
    bool explored = false;
    Exploration exploration;
    HonestIdle honestFewest;
    bool costed = false;
    std::vector<ObjectCost> costs;
    double difficulty = -1;  // -1: not explored
};

struct CheckOptions {
    int slack = 3;
    long maxStates = 1500000;  // as the levels test
    bool search = true;          // the shortest search (and so the states figure)
    bool skipExcepted = false;   // leave out the costly checks of rules the exceptions allow
    bool deep = false;           // explore every state and cost every object (rules matters, wait, trap)
    long exploreStates = 1500000;  // the exploration's budget
};

// The level rules the deep measures alone can tell (measured only with CheckOptions::deep), and
// the set rule that needs them.
bool isDeepRule(const std::string& rule);

// From which level on a level must ask for actions and hold a trap, and how many actions.
inline constexpr int kPuzzlesFrom = 10;
inline constexpr int kMinActions = 3;
inline constexpr int kMaxWait = 15;            // frames of the longest wait with nothing to do
inline constexpr double kMinCurveRank = 0.6;   // rank correlation of difficulty with the level number
inline constexpr int kMinTeachingLevels = 3;   // levels each object appears in
inline constexpr int kLastNewObjectLevel = 40;

// Measures one level and adds what breaks a level rule to findings (excepted ones left out).
LevelFigures checkLevel(const LevelInput& level, const CheckOptions& options, const Exceptions& exceptions,
                        std::vector<Finding>& findings);

// The rules between levels and of the whole set, from the levels' figures; `levels` and `figures`
// in the same order. Without states (searched false somewhere) the curve is left out.
void checkSet(const std::vector<LevelInput>& levels, const std::vector<LevelFigures>& figures,
              const Exceptions& exceptions, std::vector<Finding>& findings);

// The legend characters of the objects a map holds (walls, floor and the hero left out).
std::string objectsOf(const TextMap& map);

// check's designer options on one level source and script: --slack N (every key 1..N frames
// late still leaves the level finishable, on both water parities) and --needs (the proof of the
// needs: line). Prints what it finds; returns 1 when all holds.
int printDesignChecks(const std::string& levelPath, const std::vector<ScriptMove>& moves, int slack, bool needs);

// Objects that may arrive together in one level: one idea, in which neither does anything
// without the other. Any other new object arrives alone, in a level of its own.
struct ArrivePair {
    char a, b;
    const char* why;
};
extern const ArrivePair kArrivePairs[];
extern const size_t kArrivePairCount;

// What each level brings that the player has not met before: the objects of its map that stood
// on no earlier level's map and did not turn up while an earlier level's solution was played (a
// door that opens leaves the exit, a gate that opens the open gate). In the order of `levels`.
std::vector<std::string> newObjects(const std::vector<LevelInput>& levels);

// One new object, or a declared pair of them: the `new` rule.
bool arrivesAlone(const std::string& fresh);

// The objects every level set must use in at least two levels, as legend characters.
extern const char kRequiredObjects[];

// The longest run of frames two scripts share.
int longestSharedRun(const std::vector<ScriptMove>& a, const std::vector<ScriptMove>& b);

}  // namespace bd::design
