// solve and check: the level designer's checker. `solve` finds the shortest script that finishes
// a level (solver/search.h); `check` plays a script and tells where it ends. Both play frame by
// frame exactly as the frame loop does.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session/history.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "solver/search.h"
#include "tools/level_design.h"
#include "tools/tool.h"
#include "world/level.h"
#include "world/level_pack.h"
#include "world/text_map.h"

namespace {

using namespace bd;

// Both commands start the same way: the level source is read, objects are swapped as asked, and
// the level begins in a zeroed Game. The solving side may first step that game through a prefix,
// and the search goes on from the state this leaves, so a printed script is the prefix followed by
// the moves found. The checking side plays its script through the history instead, because a
// script may hold undo, redo and restart, and it stops at the first frame that finishes the level.
// Scripts go to standard output and their figures to standard error.
struct Replacement {
    int from;
    int to;
};

// The level of a source file, with some objects replaced (to show what a level needs), started
// in a fresh game.
int startFromSource(const char* path, const std::vector<Replacement>& replace, bool oddSteps, Game& game,
                    LevelTable* keep = nullptr) {
    auto map = std::make_unique<TextMap>();
    std::string error;
    if (!readLevelSource(path, *map, error)) {
        // The error is reported here, so a caller that gets 0 only has to return its own exit
        // status.
        bd::tool::sayError(error);
        return 0;
    }
    // All three layers are covered, so a replacement reaches ground and top objects as well as
    // those in the middle layer.
    const int n = map->level.width * map->level.height * 3;
    // Replacements apply in the order given, and each sees the result of the ones before it: with
    // A to B and then B to C, a cell that held A ends as C.
    for (int i = 0; i < n; ++i)
        for (const Replacement& r : replace)
            if (map->level.cells[i] == r.from) map->level.cells[i] = static_cast<int8_t>(r.to);
    // The table made here is gone on return. A caller that needs the level afterwards, as runCheck
    // does for its history, passes its own table in keep.
    auto own = std::make_unique<LevelTable>();
    LevelTable* table = keep != nullptr ? keep : own.get();
    table->levels[0] = map->level;
    // The zeroing has to come first, since it would wipe out the water parity and the phase that
    // are set next.
    std::memset(&game, 0, sizeof game);
    // The water's step count is never reset between levels, so a level may start on either parity.
    if (oddSteps) game.water.stepCounter = 1;
    game.phase = Playing;
    startLevel(game, *table, 0);
    return 1;
}

// Takes one character for a removal and two for a replacement: --replace CD adds the pair (code of
// C, code of D), and --remove C pairs the code of C with Empty. Any other length, or a character
// without a legend code, returns 0 and leaves the list as it was. Repeated options add up in the
// list.
int parseReplacement(const char* arg, bool removal, std::vector<Replacement>& out) {
    const size_t n = std::strlen(arg);
    if ((removal && n != 1) || (!removal && n != 2)) return 0;
    const int from = legendCode(arg[0]);
    const int to = removal ? Empty : legendCode(arg[1]);
    if (from < 0 || to < 0) return 0;
    out.push_back({from, to});
    return 1;
}

// The options of solve, as --help prints them.
constexpr const char* kSolveHelp =
    "usage: barrowdeep-tool solve LEVEL.txt [OPTIONS]\n"
    "Finds the shortest script, in frames, that finishes the level; prints it on standard output.\n"
    "\n"
    "  --remove C         take every object C (a legend character) out of the level first\n"
    "  --replace CD       put D in the place of every C first\n"
    "  --prefix SCRIPT    play this script first and search on from where it ends\n"
    "  --reach X,Y        stop as soon as the hero stands on cell X,Y (a stage of a long level)\n"
    "  --odd              start on an odd water step (the parity the level may also start on)\n"
    "  --threads N        search with N threads, 1 to 64 (default: the cores, at most 8); the\n"
    "                     answer is the same on any number\n"
    "  --max-memory MB    stop when the search would hold more (default 2048, and never more\n"
    "                     than nine tenths of what the machine has free)\n"
    "  --max-states N     stop after N distinct states (default: no limit)\n"
    "  --max-frames N     stop after searching every script of N frames (default: no limit)\n"
    "  --max-seconds N    stop after N seconds (default: no limit)\n"
    "  --fewest-keys      of the shortest scripts, the one with the fewest keys (a search of its\n"
    "                     own, one thread, that keeps every state: --max-states and --max-memory\n"
    "                     bound it; not with --reach)\n"
    "  --quiet            no progress line (it is shown only when standard error is a terminal)\n"
    "  --wait N           accepted for old scripts; every frame is searched anyway\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 solved (the script is the shortest there is); 1 no solution, saying whether\n"
    "that is proven or the search stopped at a budget; 2 bad input.\n";

// Set by the first progress report, so that runSolve knows afterwards whether there is a line on
// the terminal to wipe.
struct ProgressLine {
    bool shown = false;
};

// The search calls this through options.progress, with the ProgressLine as user. The text begins
// with a carriage return and an erase to the end of the line and has no newline, so each report
// overwrites the last.
void showProgress(const solver::SearchProgress& p, void* user) {
    auto* line = static_cast<ProgressLine*>(user);
    // A report may come before any time has been measured; the rate is then 0 rather than a
    // division by zero.
    const double rate = p.seconds > 0 ? static_cast<double>(p.states) / p.seconds : 0;
    std::fprintf(stderr, "\r\033[Kdepth %d  states %llu  %.0fk states/s  memory %llu MB", p.depth,
                 static_cast<unsigned long long>(p.states), rate / 1000,
                 static_cast<unsigned long long>(p.memoryBytes >> 20));
    std::fflush(stderr);
    line->shown = true;
}

// Accepts plain decimal digits only, so a sign, a blank or a unit fails: -5 and 10k are both
// refused. Both bounds are inclusive, and out is written only on success.
int parseCount(const char* text, int64_t low, int64_t high, int64_t& out) {
    // At most 15 digits keep the sum below 10 to the 15th, well inside int64_t, so the loop cannot
    // overflow. Leading zeros count towards the 15.
    if (text == nullptr || *text == '\0' || std::strlen(text) > 15) return 0;
    int64_t v = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        v = v * 10 + (*c - '0');
    }
    if (v < low || v > high) return 0;
    out = v;
    return 1;
}

// The memory the machine can still give, from /proc/meminfo (0 when unknown).
uint64_t availableMemory() {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    char line[256];
    // Stays 0 if no line matches, which gives the same answer as a file that cannot be opened:
    // unknown.
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    std::fclose(f);
    // The file counts in units of 1024 bytes, so 2048 becomes 2097152.
    return static_cast<uint64_t>(kb) << 10;
}

// The bounds are tested before the map is read, so a cell outside the level simply answers false.
// That also covers a negative reachX, which stands for no --reach given.
bool heroOn(const Game& g, int x, int y) {
    return x >= 0 && y >= 0 && x < g.world.mapWidth && y < g.world.mapHeight &&
           isAnyHero(g.world.map[mapIndex(x, y, kMiddle)]);
}

// Runs in stages: options, level start, prefix, memory limit, then one of two searches. It returns
// 0 when a script was printed, 1 when a search ended without one, and 2 when the level could not
// be read.
int runSolve(int argc, char** argv) {
    const char* path = nullptr;
    const char* prefixPath = nullptr;
    std::vector<Replacement> replace;
    solver::SearchOptions options;
    // hardware_concurrency may return 0 when it cannot tell, and the inner bound turns that into
    // one thread. Four cores give 4 threads and sixteen give 8.
    options.threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    bool oddSteps = false, quiet = false, fewestKeys = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that needs a value matches only if another argument follows. A --threads at
        // the very end therefore falls through to the unexpected argument message.
        const bool hasValue = i + 1 < argc;
        int64_t n = 0;
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(kSolveHelp, stdout);
            return 0;
        } else if (std::strcmp(a, "--remove") == 0 && hasValue) {
            if (!parseReplacement(argv[++i], true, replace)) return tool::fail("solve: --remove takes one legend character");
        } else if (std::strcmp(a, "--replace") == 0 && hasValue) {
            if (!parseReplacement(argv[++i], false, replace))
                return tool::fail("solve: --replace takes two legend characters, FROM and TO");
        } else if (std::strcmp(a, "--max-states") == 0 && hasValue) {
            // The index moves on while the value is read, so argv[i] in the message is the value
            // and no longer the option.
            if (!parseCount(argv[++i], 1, int64_t{1} << 40, n))
                return tool::fail("solve: --max-states takes a number of states of at least 1, not '%s'", argv[i]);
            options.maxStates = static_cast<uint64_t>(n);
        } else if (std::strcmp(a, "--max-memory") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1, int64_t{1} << 30, n))
                return tool::fail("solve: --max-memory takes megabytes, at least 1, not '%s'", argv[i]);
            // Megabytes to bytes: the largest count accepted, 2 to the 30th, becomes 2 to the
            // 50th, which fits easily.
            options.memoryLimit = static_cast<uint64_t>(n) << 20;
        } else if (std::strcmp(a, "--max-frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1, 1000000, n))
                return tool::fail("solve: --max-frames takes a number of frames of at least 1, not '%s'", argv[i]);
            options.maxFrames = static_cast<int32_t>(n);
        } else if (std::strcmp(a, "--max-seconds") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1, 1000000, n))
                return tool::fail("solve: --max-seconds takes a number of seconds of at least 1, not '%s'", argv[i]);
            options.maxSeconds = static_cast<double>(n);
        } else if (std::strcmp(a, "--threads") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1, 64, n)) return tool::fail("solve: --threads takes 1 to 64, not '%s'", argv[i]);
            options.threads = static_cast<int>(n);
        } else if (std::strcmp(a, "--wait") == 0 && hasValue) {
            // The value has to be consumed and valid, but nothing is done with it.
            if (!parseCount(argv[++i], 0, 1000000, n)) return tool::fail("solve: --wait takes a number of frames");
        } else if (std::strcmp(a, "--prefix") == 0 && hasValue) {
            prefixPath = argv[++i];
        } else if (std::strcmp(a, "--odd") == 0) {
            oddSteps = true;
        } else if (std::strcmp(a, "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(a, "--fewest-keys") == 0) {
            fewestKeys = true;
        } else if (std::strcmp(a, "--reach") == 0 && hasValue) {
            // Catches anything after the second number: 3,4 converts two items and passes, while
            // 3,4x converts three and is refused. The level is not loaded yet, so the cell can
            // only be held to the largest map size here; heroOn compares it with the level's own
            // size.
            char tail = 0;
            if (std::sscanf(argv[++i], "%d,%d%c", &options.reachX, &options.reachY, &tail) != 2 || options.reachX < 0 ||
                options.reachY < 0 || options.reachX >= kMapMaxWidth || options.reachY >= kMapMaxHeight)
                return tool::fail("solve: --reach takes X,Y, a cell of the map");
        } else if (a[0] != '-' && path == nullptr) {
            path = a;
        } else {
            return tool::fail("solve: unexpected argument '%s' (solve --help lists the options)", a);
        }
    }
    if (path == nullptr) return tool::fail("solve: needs a level source (solve --help lists the options)");
    auto start = std::make_unique<Game>();
    if (!startFromSource(path, replace, oddSteps, *start)) return 2;
    std::vector<ScriptMove> prefix;
    if (prefixPath != nullptr) {
        std::string text, error;
        if (!readScriptFile(prefixPath, text, error)) return tool::fail("solve: %s", error.c_str());
        if (!parseScript(text, prefixPath, prefix, error)) return tool::fail("solve: %s", error.c_str());
        // The prefix is played by stepFrame directly, without a history, so there is nothing that
        // undo, redo or restart could act on.
        for (ScriptMove m : prefix)
            if (m != kMoveWait && !isDirection(m))
                return tool::fail("solve: %s: a prefix holds only keys and waits (no undo, redo or restart)", prefixPath);
        // The prefix may already do the job. The script is then cut after the frame that did it:
        // if that is index 4, resize(5) keeps the five frames played, and no search is run.
        for (size_t i = 0; i < prefix.size(); ++i) {
            stepFrame(*start, prefix[i], false);
            if (levelFinished(*start) || heroOn(*start, options.reachX, options.reachY)) {
                prefix.resize(i + 1);
                std::fprintf(stderr, "solved within the prefix: %zu frames\n", prefix.size());
                std::fputs(scriptText(prefix).c_str(), stdout);
                return 0;
            }
        }
    }

    // The budget is also what the machine has left: beyond it the search would only thrash.
    const uint64_t available = availableMemory();
    // The cap lowers the default limit as well as one asked for, and 0, meaning unknown, leaves
    // the limit alone. Dividing first keeps the product in range at the cost of a few bytes: 1005
    // gives 900.
    if (available > 0 && options.memoryLimit > available / 10 * 9) {
        options.memoryLimit = available / 10 * 9;
        if (!quiet)
            std::fprintf(stderr, "solve: the machine has %llu MB free: searching within %llu MB\n",
                         static_cast<unsigned long long>(available >> 20),
                         static_cast<unsigned long long>(options.memoryLimit >> 20));
    }
    // This path uses design::explore in place of solver::search. Only the state and memory limits
    // are handed over, so --threads, --max-frames and --max-seconds have no effect on it.
    if (fewestKeys) {
        if (options.reachX >= 0) return tool::fail("solve: --fewest-keys finishes the level: it takes no --reach");
        design::ExploreOptions eo;
        // When no state limit is set, this search is still bounded, at fifty million states.
        eo.maxStates = options.maxStates > 0 ? static_cast<long>(options.maxStates) : 50000000L;
        eo.memoryLimit = options.memoryLimit;
        eo.stopAtShortest = true;
        const design::Exploration x = design::explore(*start, eo);
        if (x.shortest > 0) {
            std::vector<ScriptMove> script = prefix;
            script.insert(script.end(), x.fewestKeys.begin(), x.fewestKeys.end());
            std::fprintf(stderr, "solved: %d frames, %d keys (the fewest of the shortest), %ld states, %s\n", x.shortest,
                         x.fewestKeyCount, x.states, prefix.empty() ? "proven shortest" : "proven shortest after the prefix");
            std::fputs(scriptText(script).c_str(), stdout);
            return 0;
        }
        // Both cases return 1; only the text tells a proof from a search that ran into its budget.
        if (x.complete) {
            std::printf("no solution (proven: all %ld states reachable were searched)\n", x.states);
        } else {
            std::printf("no solution found: the budget stopped the search after %ld states; it was not exhaustive\n", x.states);
        }
        return 1;
    }
    // The search gets a bare pointer to this object, so it has to outlive the call to
    // solver::search.
    ProgressLine line;
    // Without a terminal the control sequences would end up in a log or a pipe.
    if (!quiet && isatty(fileno(stderr))) {
        options.progress = showProgress;
        options.progressUser = &line;
    }
    const solver::SearchResult r = solver::search(*start, options);
    // Wipes the last progress report, so that the result does not start in the middle of it.
    if (line.shown) std::fputs("\r\033[K", stderr);
    const double rate = r.seconds > 0 ? static_cast<double>(r.states) / r.seconds : 0;
    if (r.outcome == solver::Outcome::Solved) {
        size_t keys = 0;
        // The comparison adds 1 for each move other than 0, so waiting frames do not count as
        // keys.
        for (ScriptMove m : r.moves) keys += m != 0;
        // The prefix goes in front so that the printed script plays from the start of the level,
        // while the figures cover the searched part only: a prefix of 10 frames and 25 moves found
        // print 35 moves and report 25 frames.
        std::vector<ScriptMove> script = prefix;
        script.insert(script.end(), r.moves.begin(), r.moves.end());
        std::fprintf(stderr, "solved: %zu frames, %zu keys, %llu states, %.2f s (%.0fk states/s, %llu MB), %s\n",
                     r.moves.size(), keys, static_cast<unsigned long long>(r.states), r.seconds, rate / 1000,
                     static_cast<unsigned long long>(r.peakBytes >> 20),
                     prefix.empty() ? "proven shortest" : "proven shortest after the prefix");
        std::fputs(scriptText(script).c_str(), stdout);
        return 0;
    }
    if (r.outcome == solver::Outcome::NoSolution) {
        std::printf("no solution (proven: all %llu states reachable were searched)\n",
                    static_cast<unsigned long long>(r.states));
        return 1;
    }
    // Whatever outcome is left stopped the search early. What it still establishes is that no
    // script of up to framesSearched frames works, counted from the end of the prefix if there was
    // one.
    std::printf("no solution found: %s after %llu states and %.1f s; none has %d frames or fewer, but the search "
                "was not exhaustive\n",
                solver::outcomeText(r.outcome), static_cast<unsigned long long>(r.states), r.seconds, r.framesSearched);
    return 1;
}

// The map as the checker sees it: the middle layer, the top layer where the middle is empty, and
// '~' for an empty cell with water in it.
void printCells(const Game& g) {
    const World& w = g.world;
    // y grows upwards, so the highest row is printed first.
    for (int y = w.mapHeight - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w.mapWidth; ++x) {
            int id = w.map[mapIndex(x, y, kMiddle)];
            if (id == Empty) id = w.map[mapIndex(x, y, kTop)];
            char c = kLegend[id];
            if (id == Empty) {
                // A cell is three by three sub-cells, with d / 3 as the row and d % 3 as the
                // column. For x = 2, y = 1 and d = 5 that is sub-row 4 and sub-column 8. One wet
                // sub-cell is enough to mark the whole cell.
                for (int d = 0; d < 9; ++d) {
                    const uint8_t b = g.water.grid.subcellFlags[(3 * y + d / 3) * kSubCols + 3 * x + d % 3];
                    if ((b & 3) == 3) c = '~';
                }
                // Water takes precedence over the ground: a ground object shows only in a dry
                // cell, and plain floor keeps the character for empty.
                if (c != '~' && w.map[mapIndex(x, y, kGround)] != Floor) c = kLegend[w.map[mapIndex(x, y, kGround)]];
            }
            row += c;
        }
        std::printf("%s\n", row.c_str());
    }
    // The finer view follows only when the variable is set; its value does not matter.
    if (std::getenv("BD_SHOW_WATER") == nullptr) return;
    // Sub-cells: ' ' blank, '#' solid, '.' dry, '~' wet; drains in capitals.
    for (int r = 3 * w.mapHeight - 1; r >= 0; --r) {
        std::string row;
        for (int c = 0; c < 3 * w.mapWidth; ++c) {
            const uint8_t b = g.water.grid.subcellFlags[r * kSubCols + c];
            static const char kState[4] = {' ', '#', '.', '~'};
            // The mask keeps the index within the four characters, and 3 is the same test for wet
            // as in the cell view.
            row += kState[b & 3];
        }
        std::printf("%s\n", row.c_str());
    }
}

// Plays one move per frame and stops at the first finish, so later moves are not played: a script
// of 120 moves that finishes on the 100th reports 100 frames of 120. Returns 0 when the level was
// finished and the designer's checks, if they ran, passed; 1 when not; 2 when the level could not
// be read.
int runCheck(int argc, char** argv) {
    const char* path = nullptr;
    const char* scriptPath = nullptr;
    bool oddSteps = false, show = false, needs = false;
    int slack = 0;
    std::vector<Replacement> replace;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--odd") == 0)
            oddSteps = true;
        else if (std::strcmp(argv[i], "--needs") == 0)
            needs = true;
        else if (std::strcmp(argv[i], "--slack") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that does not begin with a number, so the test for a positive
            // count refuses that too.
            slack = std::atoi(argv[++i]);
            if (slack <= 0) return tool::fail("check: --slack takes a number of frames, 1 or more");
        } else if (std::strcmp(argv[i], "--show") == 0)
            show = true;
        else if (std::strcmp(argv[i], "--remove") == 0 && i + 1 < argc) {
            if (!parseReplacement(argv[++i], true, replace)) return tool::fail("check: --remove takes one legend character");
        } else if (path == nullptr)
            path = argv[i];
        else if (scriptPath == nullptr)
            scriptPath = argv[i];
        else
            return tool::fail("check: unexpected argument '%s'", argv[i]);
    }
    if (path == nullptr || scriptPath == nullptr) return tool::fail("check: needs LEVEL.txt SCRIPT [--odd] [--remove C] [--show] [--slack N] [--needs]");
    std::string text, error;
    if (!readScriptFile(scriptPath, text, error)) return tool::fail("check: %s", error.c_str());
    std::vector<ScriptMove> moves;
    if (!parseScript(text, scriptPath, moves, error)) return tool::fail("check: %s", error.c_str());
    auto game = std::make_unique<Game>();
    auto table = std::make_unique<LevelTable>();
    if (!startFromSource(path, replace, oddSteps, *game, table.get())) return 2;
    // Undo, redo and restart play as in the game, with the level's history.
    History history;
    // The history is given the table along with the game, which is why the level is started from a
    // table owned by this function.
    historyBegin(history, *game, *table, 0);
    for (size_t i = 0; i < moves.size(); ++i) {
        // The frame count goes by moves in the script, so an undo or a restart counts as a frame
        // like a key does.
        historyPlay(history, *game, moves[i]);
        if (levelFinished(*game)) {
            std::printf("finished in %zu frames of %zu\n", i + 1, moves.size());
            // The designer's checks, on the level as written.
            if ((slack > 0 || needs) && replace.empty()) return design::printDesignChecks(path, moves, slack, needs) ? 0 : 1;
            // Also reached with --remove, even if --slack or --needs was given: the designer's
            // checks are handed the path and not the changed level, so they are passed over.
            return 0;
        }
        if (show) {
            std::printf("-- frame %zu\n", i + 1);
            printCells(*game);
        }
    }
    std::printf("not finished after %zu frames: hero last seen at (%d, %d)\n", moves.size(), game->hero.heroCellX,
                game->hero.heroCellY);
    // The last position is printed without --show as well, to let the designer see where the
    // script went astray.
    printCells(*game);
    return 1;
}

tool::ToolCommand solve{"solve", "solve LEVEL.txt [--remove C] [--prefix SCRIPT] [--reach X,Y] [--fewest-keys] [--threads N] ...   shortest solution (--help)",
                        runSolve};
tool::ToolCommand check{"check", "check LEVEL.txt SCRIPT [--odd] [--remove C] [--show] [--slack N] [--needs]   play a solution and tell where it ends", runCheck};

}  // namespace
