// levels-report: the designer's view of the whole level set. One line per level (size, objects,
// the objects it brings first, solution frames and keys, idle share, slack, solver states, the
// needs proof), the figures of the set, and every rule a level breaks; exit 1 when a rule is
// broken that the folder's exceptions file does not allow.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "session/script.h"
#include "tools/level_design.h"
#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

using namespace bd;
using namespace bd::design;

// Indexed directly by the move of an Action or a FirstAction, so the order here must follow the
// move codes, with 0 for waiting. There is no range check where it is used.
const char* const kMoveWord[5] = {"wait", "right", "left", "up", "down"};

// The object cost in short: per object U unsolvable, + longer, - shorter, ~ another way of the
// same length, = unchanged, ? unknown; a walled-up fixed piece as C#.
std::string costText(const std::vector<ObjectCost>& costs) {
    // Each entry ends with a blank and the last blank is taken off at the end. An object k that
    // makes the level unsolvable, followed by a walled-up C that changes nothing, gives "kU C#=".
    // An empty list gives "-", so that the column is still filled.
    std::string out;
    for (const ObjectCost& c : costs) {
        const char mark = c.effect == ObjectCost::Unsolvable ? 'U' : c.effect == ObjectCost::Longer ? '+'
                        : c.effect == ObjectCost::Shorter   ? '-' : c.effect == ObjectCost::OtherWay ? '~'
                        : c.effect == ObjectCost::Unchanged ? '=' : '?';
        out += std::string(1, c.object) + (c.walled ? "#" : "") + mark + " ";
    }
    if (!out.empty()) out.pop_back();
    return out.empty() ? "-" : out;
}

// The widths in both formats here must match the deep part of printHeader, or the columns no
// longer line up. Text beyond the buffer is cut by snprintf, which can shorten a long list of
// object costs.
std::string deepColumns(const LevelFigures& f) {
    char text[200];
    // Without an exploration its five figures are dashes, but the object costs are still shown,
    // since they are held apart from it.
    if (!f.explored) {
        std::snprintf(text, sizeof text, "%5s %4s %5s %5s %5s  %-24s", "-", "-", "-", "-", "-", costText(f.costs).c_str());
        return text;
    }
    const Exploration& x = f.exploration;
    // A shortest of 0 or less means that no solution was found; frames then becomes 0, which the
    // next percentage tests before it divides.
    const int frames = x.shortest > 0 ? x.shortest : 0;
    char fkidle[16], trap[16], dead[16];
    // Whole-number division cuts the fraction: 37 idle frames of 120 give 3700 / 120 = 30%.
    std::snprintf(fkidle, sizeof fkidle, "%d%%", frames > 0 ? 100 * f.honestFewest.total() / frames : 0);
    std::snprintf(trap, sizeof trap, "%d/%zu", x.traps(), x.firstActions.size());
    // This share is rounded, unlike the idle share above. The question mark says that the
    // exploration stopped at its budget, so the share covers just the states it reached.
    std::snprintf(dead, sizeof dead, "%d%%%s", static_cast<int>(100 * x.nearDeadShare() + 0.5), x.complete ? "" : "?");
    std::snprintf(text, sizeof text, "%5s %4d %5s %5s %5.1f  %-24s", fkidle, f.honestFewest.longestWait, trap, dead,
                  f.difficulty, costText(f.costs).c_str());
    return text;
}

// The long form for one level, used by --level and by measure. The parts up to the shipped
// solution's honest idle are printed in either case; what follows reads the exploration and is
// reached when there was one.
void printDetail(const LevelFigures& f, const LevelInput& level) {
    std::printf("\nactions of the shipped solution: %zu\n", f.actions.size());
    // The first frame is held as 0 and shown as 1, hence the + 1 here and on the start of the
    // longest idle run.
    for (const Action& a : f.actions)
        std::printf("  frame %4d  '%c' at %d,%d %s%s\n", a.frame + 1, a.object, a.x, a.y,
                    a.object == 'w' ? "thrown " : "", (std::string(kMoveWord[a.move]) + " x" + std::to_string(a.pushes)).c_str());
    auto idleLine = [](const char* what, const HonestIdle& h, int frames) {
        std::printf("%s: %d of %d frames idle (%d waits, %d keys that move nothing, %d frames of steps straight back); "
                    "longest idle run %d frames from frame %d\n",
                    what, h.total(), frames, h.waits, h.deadKeys, h.backSteps, h.longestWait, h.longestAt + 1);
    };
    idleLine("\nhonest idle, shipped solution", f.honest, f.frames);
    if (!f.explored) {
        std::printf("\n(--deep adds the fewest-keys solution, the traps, the dead ends and the object costs)\n");
        return;
    }
    const Exploration& x = f.exploration;
    // Near the start means the first half of the shortest solution, by whole-number division: for
    // 241 frames it is the first 120. With no solution found the figure shown is 0.
    std::printf("\nexploration: %ld states%s, %ld expanded, %.1f%% of them dead ends; near the start (the first %d frames) "
                "%ld states, %.1f%% dead ends\n",
                x.states, x.complete ? " (every reachable one)" : " (stopped at its budget: verdicts not proven)",
                x.expanded, 100 * x.deadShare(), x.shortest > 0 ? x.shortest / 2 : 0, x.nearStates,
                100 * x.nearDeadShare());
    if (x.shortest > 0) {
        // The fewest-keys solution is replayed in a second game started on the odd water parity,
        // which the true passed to startGame selects. Finishing later than the shortest counts as
        // a failure here, just as not finishing does.
        auto odd = std::make_unique<Game>();
        startGame(*level.map, "", true, *odd);
        const int onOdd = framesToFinish(*odd, x.fewestKeys);
        std::printf("fewest keys among the shortest: %d frames, %d keys (%s): %s", x.shortest, x.fewestKeyCount,
                    onOdd == x.shortest ? "finishes on the odd water parity too"
                                        : "does NOT finish so on the odd water parity: solve --odd --fewest-keys",
                    scriptText(x.fewestKeys).c_str());
        idleLine("honest idle, fewest-keys solution", f.honestFewest, x.shortest);
    } else {
        std::printf("no solution found by the exploration\n");
    }
    std::printf("\nnatural first actions: %zu, traps %d (%.0f%%)\n", x.firstActions.size(), x.traps(), 100 * x.trapShare());
    for (const FirstAction& a : x.firstActions) {
        // Verdicts other than these three are shown as fine, so a new verdict needs its own case
        // here or it would be reported as harmless.
        const char* verdict = a.verdict == FirstAction::Lost     ? "LOST: the level can no longer be finished"
                              : a.verdict == FirstAction::Longer ? "TRAP: much longer"
                              : a.verdict == FirstAction::Unknown ? "not known (budget)"
                                                                  : "fine";
        std::printf("  '%c' at %d,%d %-5s after %3d frames: %s", a.object, a.x, a.y, kMoveWord[a.move], a.at, verdict);
        // The best finish is left out where it is not above 0, as there is then no frame count to
        // show.
        if (a.best > 0) std::printf(" (best finish %d frames)", a.best);
        std::printf("\n");
    }
    std::printf("\ndifficulty %.2f\n", f.difficulty);
    if (f.costed) {
        // The costs are compared with the shortest solution when the exploration found one, and
        // otherwise the frames of the shipped solution are shown in its place.
        std::printf("\nobject cost (shortest %d frames):\n", x.shortest > 0 ? x.shortest : f.frames);
        for (const ObjectCost& c : f.costs) {
            std::printf("  '%c' %-11s %-10s", c.object, c.walled ? "walled up" : "taken out", effectWord(c.effect));
            if (c.frames > 0) std::printf(" %d frames", c.frames);
            std::printf(" (%ld states)\n", c.states);
        }
    }
}

// The column widths are repeated in printLine, and those of the deep part in deepColumns. A change
// of width or order has to be made in both places.
void printHeader(bool deep) {
    std::printf("%-26s %5s %-12s %-8s %6s %4s %5s %5s %9s %4s %5s %4s", "level", "size", "objects", "new", "frames", "keys",
                "idle", "slack", "states", "acts", "hidle", "wait");
    if (deep) std::printf(" %5s %4s %5s %5s %5s  %-24s", "fkidl", "fkwt", "trap", "dead", "diff", "object cost");
    std::printf("  %s\n", "needs (states to prove)");
}

void printLine(const LevelFigures& f, const std::string& fresh, bool deep) {
    char size[16], idle[16], states[24], hidle[16];
    std::snprintf(size, sizeof size, "%dx%d", f.width, f.height);
    // The tests on frames here and below keep an empty solution from dividing by zero; it shows
    // 0%.
    std::snprintf(idle, sizeof idle, "%d%%", f.frames > 0 ? 100 * f.idle / f.frames : 0);
    std::snprintf(hidle, sizeof hidle, "%d%%", f.frames > 0 ? 100 * f.honest.total() / f.frames : 0);
    // When the search ended without a solution, its count of states is a lower bound and gets a
    // ">" before it: ">5000" says that 5000 states were not enough.
    if (f.searched)
        std::snprintf(states, sizeof states, f.shortest.found ? "%ld" : ">%ld", f.shortest.states);
    else
        std::snprintf(states, sizeof states, "-");
    std::string needs;
    // A bare letter is an object proven needed, "?" marks one that seems needed without proof, and
    // "!" one found not needed. The states spent follow: "k(1200) d?(5000) m!(40)".
    for (const NeedResult& n : f.needs)
        needs += std::string(1, n.object) + (n.needed ? (n.proven ? "" : "?") : "!") + "(" + std::to_string(n.states) + ") ";
    if (f.needs.empty()) needs = "-";
    // The slack column tells three cases apart: "-" not checked, "ok" when the late keys are
    // forgiven, "late" when they are not.
    std::printf("%-26s %5s %-12s %-8s %6d %4d %5s %5s %9s %4zu %5s %4d", f.name.c_str(), size, f.objects.c_str(),
                fresh.empty() ? "-" : fresh.c_str(), f.frames, f.keys, idle, !f.slackChecked ? "-" : f.slack.ok ? "ok" : "late",
                states, f.actions.size(), hidle, f.honest.longestWait);
    if (deep) std::printf(" %s", deepColumns(f).c_str());
    std::printf("  %s\n", needs.c_str());
}

// The levels are loaded, measured by several threads and then printed by this thread alone.
// Exceptions are applied at the very end, where the findings are listed, and decide the exit
// status together with them.
int runLevelsReport(int argc, char** argv) {
    std::string dir = "data/levels";
    CheckOptions options;
    // A negative only stands for the whole set. It is tested so in the work loop and in the parts
    // of the report below.
    int jobs = 4, only = -1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (std::strcmp(a, "--dir") == 0 && more)
            dir = argv[++i];
        else if (std::strcmp(a, "--slack") == 0 && more)
            options.slack = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--max-states") == 0 && more)
            options.maxStates = std::atol(argv[++i]);
        else if (std::strcmp(a, "--jobs") == 0 && more)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(a, "--level") == 0 && more)
            only = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--no-search") == 0)
            options.search = false;
        else if (std::strcmp(a, "--deep") == 0)
            options.deep = true;
        else if (std::strcmp(a, "--explore-states") == 0 && more)
            options.exploreStates = std::atol(argv[++i]);
        else
            return tool::fail(
                "levels-report: unexpected argument '%s' (levels-report [--dir DIR] [--slack N] [--max-states N] "
                "[--jobs N] [--level N] [--no-search] [--deep] [--explore-states N])",
                a);
    }
    if (options.slack < 0 || options.maxStates <= 0) return tool::fail("levels-report: --slack and --max-states must be positive");
    std::vector<LevelInput> levels;
    std::string error;
    if (!loadLevelSet(dir.c_str(), levels, error)) return tool::fail("%s", error.c_str());
    // none stays empty on purpose: it is what the checks get, so they report excepted rules too.
    // exceptions is consulted further down, when the findings are listed.
    Exceptions exceptions, none;
    if (!readExceptions(dir + "/exceptions", exceptions, error)) return tool::fail("%s", error.c_str());

    // Every rule measured on every level, so that an exception no longer needed shows.
    std::vector<LevelFigures> figures(levels.size());
    // One list per level, made at full size before the threads start. A worker touches just the
    // slots of the index it drew, so the results need no lock, but neither vector may be resized
    // while the threads run.
    std::vector<std::vector<Finding>> found(levels.size());
    // The shared counter hands out the work. The atomic increment returns the old value, so no two
    // threads get the same index, and a slow level holds up just the thread that drew it.
    std::atomic<size_t> nextLevel{0};
    auto work = [&] {
        // A thread stops when the index it draws is past the end. Levels passed over because of
        // --level keep the default figures and an empty list of findings.
        for (size_t i; (i = nextLevel++) < levels.size();)
            if (only < 0 || levels[i].number == only) figures[i] = checkLevel(levels[i], options, none, found[i]);
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j) pool.emplace_back(work);
    // The threads hold references to the locals of this function, and the figures are read right
    // after this, so they must all have finished here.
    for (std::thread& t : pool) t.join();

    printHeader(options.deep);
    // This is worked out from the full set even with --level, since what a level brings first
    // depends on the other levels.
    const std::vector<std::string> newByLevel = newObjects(levels);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& f = figures[i];
        if (only >= 0 && f.number != only) continue;
        printLine(f, newByLevel[i], options.deep);
        if (only >= 0) printDetail(f, levels[i]);
    }

    std::vector<Finding> all;
    // The lists are joined by place in the set and not by which thread finished first, so the
    // number of jobs does not change the order of the report.
    for (const std::vector<Finding>& v : found) all.insert(all.end(), v.begin(), v.end());
    // The rules between levels; with --level, those of that level alone.
    std::vector<Finding> between;
    // The check runs over the whole set, and with --level the findings of other levels are dropped
    // after it. Findings on the set as a whole have a negative level, so they are dropped then
    // too.
    checkSet(levels, figures, none, between);
    for (const Finding& f : between)
        if (only < 0 || f.level == only) all.push_back(f);

    long frames = 0, idle = 0, states = 0;
    int slackOk = 0, searched = 0;
    for (const LevelFigures& f : figures) {
        frames += f.frames;
        idle += f.idle;
        // Adds one when the slack was checked and held; a level left unchecked does not count as
        // forgiving.
        slackOk += f.slackChecked && f.slack.ok;
        if (f.searched) {
            states += f.shortest.states;
            ++searched;
        }
    }
    // The totals are left out with --level, because most of the figures may then be unmeasured
    // defaults.
    if (only < 0) {
        std::printf("\nset: %ld solution frames, %ld idle (%.1f%%); %d of %zu levels forgive every key %d frames late;\n",
                    frames, idle, frames > 0 ? 100.0 * static_cast<double>(idle) / static_cast<double>(frames) : 0.0,
                    slackOk, levels.size(), options.slack);
        std::printf("     %ld states explored by the shortest searches of %d levels\n", states, searched);
        long actions = 0, honest = 0;
        int fewActions = 0;
        std::vector<double> number, difficulty, stateCounts;
        for (const LevelFigures& f : figures) {
            actions += static_cast<long>(f.actions.size());
            honest += f.honest.total();
            // The comparison adds 1 for a level with 0, 1 or 2 actions.
            fewActions += f.actions.size() <= 2;
            number.push_back(f.number);
            difficulty.push_back(f.difficulty);
            stateCounts.push_back(static_cast<double>(f.shortest.states));
        }
        std::printf("     %ld actions (%d levels with at most two); honest idle of the shipped solutions %.1f%%\n", actions,
                    fewActions, frames > 0 ? 100.0 * static_cast<double>(honest) / static_cast<double>(frames) : 0.0);
        // The states are compared with the level numbers when the search ran on the full set; a
        // level without a search would put a count into the ranking that was not measured.
        if (searched == static_cast<int>(figures.size()))
            std::printf("     solver states rank-correlate %.2f with the level number\n", rankCorrelation(number, stateCounts));
        if (options.deep) {
            long fk = 0, fkIdle = 0;
            int traps = 0;
            // Levels without an exploration, or whose exploration found no solution, are left out
            // of both sums, so the idle share is taken over the same levels as its frames.
            for (const LevelFigures& f : figures)
                if (f.explored && f.exploration.shortest > 0) {
                    fk += f.exploration.shortest;
                    fkIdle += f.honestFewest.total();
                    traps += f.exploration.traps() > 0;
                }
            std::printf("     fewest-keys solutions: %ld frames, %.1f%% honestly idle; %d levels with a trap;\n", fk,
                        fk > 0 ? 100.0 * static_cast<double>(fkIdle) / static_cast<double>(fk) : 0.0, traps);
            // The required rank is printed beside the measured one for comparison; this line does
            // not itself judge the rule.
            std::printf("     difficulty rank-correlates %.2f with the level number (at least %.2f)\n",
                        rankCorrelation(number, difficulty), kMinCurveRank);
        }
    }

    int broken = 0;
    std::printf("\nrules broken:\n");
    for (const Finding& f : all) {
        // A finding is allowed when the exceptions cover its level and its rule together. Allowed
        // ones are still listed but do not count as broken.
        const bool allowed = exceptions.excepts(f.level, f.rule);
        broken += !allowed;
        // The level of a finding is used as an index into levels, while --level compares it with
        // the level's number. Both hold as long as a level's number is its place in the loaded
        // set, counted from 0. A negative level is the set itself.
        const std::string who = f.level < 0 ? std::string("set") : levels[static_cast<size_t>(f.level)].name;
        std::printf("  %s %s: %s: %s\n", allowed ? "(allowed)" : "BROKEN   ", who.c_str(), f.rule.c_str(), f.why.c_str());
    }
    std::printf("\nexceptions (%s/exceptions):\n", dir.c_str());
    for (const Exceptions::Entry& e : exceptions.entries) {
        if (only >= 0 && e.level != only) continue;
        bool stillNeeded = false;
        for (const Finding& f : all) stillNeeded = stillNeeded || (f.level == e.level && f.rule == e.rule);
        // An exception may be called needless only if its rule was really tested in this run. One
        // for the set needs the full set, one for a level needs that level, and a deep rule needs
        // --deep. Without --deep, a deep rule with no finding proves nothing, so it gets no
        // remark.
        const bool measured = (e.level < 0 ? only < 0 : only < 0 || e.level == only) && (options.deep || !isDeepRule(e.rule));
        std::printf("  %s %s%s%s\n", e.level < 0 ? "set" : levels[static_cast<size_t>(e.level)].name.c_str(),
                    e.rule.c_str(), e.why.empty() ? "" : ("  # " + e.why).c_str(),
                    measured && !stillNeeded ? "   <- now kept: remove it" : "");
    }
    std::printf("\n%d rule(s) broken beyond the exceptions\n", broken);
    return broken > 0 ? 1 : 0;
}

// measure: the same figures and detail for one level source, anywhere (an evolver's candidate,
// a level in the making), with its solution beside it or the one given; without one, the
// fewest-keys shortest solution is measured.
int runMeasure(int argc, char** argv) {
    const char* path = nullptr;
    const char* scriptPath = nullptr;
    CheckOptions options;
    // Unlike in levels-report, the deep measures are on from the start here, and --cheap turns
    // them off.
    options.deep = true;
    int number = -1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (std::strcmp(a, "--number") == 0 && more)
            number = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--max-states") == 0 && more)
            options.maxStates = std::atol(argv[++i]);
        else if (std::strcmp(a, "--explore-states") == 0 && more)
            options.exploreStates = std::atol(argv[++i]);
        else if (std::strcmp(a, "--slack") == 0 && more)
            options.slack = std::atoi(argv[++i]);
        else if (std::strcmp(a, "--cheap") == 0)
            options.deep = false;
        else if (a[0] != '-' && path == nullptr)
            path = a;
        else if (a[0] != '-' && scriptPath == nullptr)
            scriptPath = a;
        else
            return tool::fail("measure: unexpected argument '%s' (measure LEVEL.txt [SCRIPT] [--number N] [--cheap] "
                              "[--max-states N] [--explore-states N] [--slack N])",
                              a);
    }
    if (path == nullptr) return tool::fail("measure: needs a level source (measure LEVEL.txt [SCRIPT])");
    if (options.slack < 0 || options.maxStates <= 0 || options.exploreStates <= 0)
        return tool::fail("measure: --slack, --max-states and --explore-states must be positive");
    LevelInput level;
    level.path = path;
    std::string base = path;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    // The ending is cut off after the folder, so "maps/12-gate.txt" gives "12-gate". A file called
    // just ".txt" keeps its name, as the length must be above 4.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".txt") == 0) base.resize(base.size() - 4);
    // The name also gives the number when --number is not used: "12-gate" begins with two digits
    // and gives 1 * 10 + 2 = 12, while "7-gate" has one and falls back to kPuzzlesFrom.
    level.name = base;
    // The rules of puzzles hold from level 10 on: a level of no number is taken for one.
    level.number = number >= 0 ? number
                   : base.size() >= 2 && base[0] >= '0' && base[0] <= '9' && base[1] >= '0' && base[1] <= '9'
                       ? (base[0] - '0') * 10 + (base[1] - '0')
                       : kPuzzlesFrom;
    level.map = std::make_shared<TextMap>();
    std::string error;
    if (!readLevelSource(path, *level.map, error)) return tool::fail("%s", error.c_str());
    // Without a script argument the last four characters of the path are replaced:
    // "maps/12-gate.txt" leads to "maps/12-gate.solution". A path of four characters or fewer is
    // kept whole and gets the ending added.
    std::string scriptFile = scriptPath != nullptr ? scriptPath : std::string(path).substr(0, std::strlen(path) - (std::strlen(path) > 4 ? 4 : 0)) + ".solution";
    std::string text;
    {
        // A file that can't be opened is an error if it was named on the command line. A missing
        // solution beside the level leaves text empty, which leads to the exploration below.
        FILE* f = std::fopen(scriptFile.c_str(), "rb");
        if (f != nullptr) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (4u << 20)) text.append(buf, n);
            std::fclose(f);
        } else if (scriptPath != nullptr) {
            return tool::fail("measure: cannot read %s", scriptPath);
        }
    }
    // An empty script file is treated like a missing one, so the level is then explored for a
    // solution.
    if (!text.empty()) {
        if (!parseScript(text, scriptFile, level.moves, error)) return tool::fail("measure: %s", error.c_str());
    } else {
        // The search starts from a fresh game with the parity argument false, the opposite of the
        // odd start that printDetail uses to replay the result.
        auto g = std::make_unique<Game>();
        startGame(*level.map, "", false, *g);
        ExploreOptions eo;
        eo.maxStates = options.exploreStates;
        // The shortest solution is what is needed here, so the exploration need not go on to the
        // rest of the states. checkLevel makes its own measurements afterwards.
        eo.stopAtShortest = true;
        const Exploration x = explore(*g, eo);
        if (x.shortest <= 0) return tool::fail("measure: %s has no solution beside it, and none was found", path);
        // From here on the solution found stands in for the shipped one, so the figures and the
        // detail printed as shipped describe it.
        level.moves = x.fewestKeys;
        std::printf("(no %s: measuring the fewest-keys shortest solution)\n", scriptFile.c_str());
    }
    std::vector<Finding> findings;
    // The empty exceptions make every rule that checkLevel finds broken show up, and they count
    // towards the exit status.
    const LevelFigures f = checkLevel(level, options, Exceptions{}, findings);
    printHeader(options.deep);
    // What a level brings first can't be told from one level alone, so that column gets a dash.
    printLine(f, "-", options.deep);
    printDetail(f, level);
    std::printf("\nrules broken:\n");
    for (const Finding& b : findings) std::printf("  %s: %s\n", b.rule.c_str(), b.why.c_str());
    std::printf("\n%zu rule(s) broken (the rules of the whole set are told by levels-report)\n", findings.size());
    // A broken rule gives 1, with no allowance for exceptions, so a level can pass levels-report
    // through its exceptions and still give 1 here.
    return findings.empty() ? 0 : 1;
}

tool::ToolCommand measure{
    "measure",
    "measure LEVEL.txt [SCRIPT] [--number N] [--cheap] [--max-states N] [--explore-states N]   one level's design figures",
    runMeasure};

tool::ToolCommand levelsReport{
    "levels-report",
    "levels-report [--dir DIR] [--slack N] [--max-states N] [--jobs N] [--level N] [--no-search]   the designer's checks of the set",
    runLevelsReport};

}  // namespace
