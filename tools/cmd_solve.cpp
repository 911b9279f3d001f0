// solve and check: the level designer's checker. `solve` searches breadth-first over snapshots
// of the game for the shortest script that finishes a level; `check` plays a script and tells
// where it ends. Both play frame by frame exactly as the frame loop does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/level_design.h"
#include "tools/tool.h"
#include "world/level.h"
#include "world/level_check.h"
#include "world/level_pack.h"
#include "world/text_map.h"

namespace {

using namespace bd;

struct Replacement {
    int from;
    int to;
};

int readText(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return 1;
}

// The level of a source file, with some objects replaced (to show what a level needs), started
// in a fresh game.
int startFromSource(const char* path, const std::vector<Replacement>& replace, bool oddSteps, Game& game) {
    auto map = std::make_unique<TextMap>();
    std::string error;
    if (!readLevelSource(path, *map, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 0;
    }
    const int n = map->level.width * map->level.height * 3;
    for (int i = 0; i < n; ++i)
        for (const Replacement& r : replace)
            if (map->level.cells[i] == r.from) map->level.cells[i] = static_cast<int8_t>(r.to);
    auto table = std::make_unique<LevelTable>();
    table->levels[0] = map->level;
    std::memset(&game, 0, sizeof game);
    // The water's step count is never reset between levels, so a level may start on either parity.
    if (oddSteps) game.water.stepCounter = 1;
    game.phase = Playing;
    startLevel(game, *table, 0);
    return 1;
}

int parseReplacement(const char* arg, bool removal, std::vector<Replacement>& out) {
    const size_t n = std::strlen(arg);
    if ((removal && n != 1) || (!removal && n != 2)) return 0;
    const int from = legendCode(arg[0]);
    const int to = removal ? Empty : legendCode(arg[1]);
    if (from < 0 || to < 0) return 0;
    out.push_back({from, to});
    return 1;
}

int runSolve(int argc, char** argv) {
    const char* path = nullptr;
    const char* prefixPath = nullptr;
    std::vector<Replacement> replace;
    long maxStates = 2000000;
    int waitFrames = 1;  // every input a player can give: the answer is the shortest in frames
    bool oddSteps = false;
    int reachX = -1, reachY = -1;  // a stage of a long level: stop once the hero stands here
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--remove") == 0 && i + 1 < argc) {
            if (!parseReplacement(argv[++i], true, replace)) return tool::fail("solve: --remove takes one legend character");
        } else if (std::strcmp(a, "--replace") == 0 && i + 1 < argc) {
            if (!parseReplacement(argv[++i], false, replace))
                return tool::fail("solve: --replace takes two legend characters, FROM and TO");
        } else if (std::strcmp(a, "--max-states") == 0 && i + 1 < argc) {
            maxStates = std::atol(argv[++i]);
        } else if (std::strcmp(a, "--wait") == 0 && i + 1 < argc) {
            waitFrames = std::atoi(argv[++i]);
        } else if (std::strcmp(a, "--prefix") == 0 && i + 1 < argc) {
            prefixPath = argv[++i];
        } else if (std::strcmp(a, "--odd") == 0) {
            oddSteps = true;
        } else if (std::strcmp(a, "--reach") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &reachX, &reachY) != 2) return tool::fail("solve: --reach takes X,Y");
        } else if (a[0] != '-' && path == nullptr) {
            path = a;
        } else {
            return tool::fail("solve: unexpected argument '%s'", a);
        }
    }
    if (path == nullptr)
        return tool::fail(
            "solve: needs a level source (solve LEVEL.txt [--remove C] [--replace CD] [--wait FRAMES] "
            "[--prefix SCRIPT] [--max-states N] [--odd] [--reach X,Y])");
    auto start = std::make_unique<Game>();
    if (!startFromSource(path, replace, oddSteps, *start)) return 1;
    std::vector<ScriptMove> prefix;
    if (prefixPath != nullptr) {
        std::string text, error;
        if (!readText(prefixPath, text)) return tool::fail("solve: cannot read %s", prefixPath);
        if (!parseScript(text, prefix, error)) return tool::fail("solve: %s: %s", prefixPath, error.c_str());
        for (ScriptMove m : prefix) playFrame(*start, m);
    }

    design::SearchOptions options;
    options.maxStates = maxStates;
    options.waitFrames = waitFrames;
    options.reachX = reachX;
    options.reachY = reachY;
    const design::SearchResult found = design::search(*start, options);
    if (!found.found) {
        if (found.exhaustive)
            std::printf("no solution: all %ld states searched%s\n", found.states,
                        waitFrames == 1 ? " (proven)" : " (waits of other lengths not tried)");
        else
            std::printf("no solution found within %ld states (depth %d)\n", maxStates, found.depth);
        return 1;
    }
    std::vector<ScriptMove> used = prefix;
    used.insert(used.end(), found.script.begin(), found.script.end());
    std::fprintf(stderr, "solved: %zu frames, %ld states searched\n", used.size(), found.states);
    std::fputs(scriptText(used).c_str(), stdout);
    return 0;
}
// The map as the checker sees it: the middle layer, the top layer where the middle is empty, and
// '~' for an empty cell with water in it.
void printCells(const Game& g) {
    const World& w = g.world;
    for (int y = w.mapHeight - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w.mapWidth; ++x) {
            int id = w.map[mapIndex(x, y, kMiddle)];
            if (id == Empty) id = w.map[mapIndex(x, y, kTop)];
            char c = kLegend[id];
            if (id == Empty) {
                for (int d = 0; d < 9; ++d) {
                    const uint8_t b = g.water.grid.subcellFlags[(3 * y + d / 3) * kSubCols + 3 * x + d % 3];
                    if ((b & 3) == 3) c = '~';
                }
                if (c != '~' && w.map[mapIndex(x, y, kGround)] != Floor) c = kLegend[w.map[mapIndex(x, y, kGround)]];
            }
            row += c;
        }
        std::printf("%s\n", row.c_str());
    }
    if (std::getenv("BD_SHOW_WATER") == nullptr) return;
    // Sub-cells: ' ' blank, '#' solid, '.' dry, '~' wet; drains in capitals.
    for (int r = 3 * w.mapHeight - 1; r >= 0; --r) {
        std::string row;
        for (int c = 0; c < 3 * w.mapWidth; ++c) {
            const uint8_t b = g.water.grid.subcellFlags[r * kSubCols + c];
            static const char kState[4] = {' ', '#', '.', '~'};
            row += kState[b & 3];
        }
        std::printf("%s\n", row.c_str());
    }
}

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
            slack = std::atoi(argv[++i]);
            if (slack <= 0) return tool::fail("check: --slack takes a number of frames, 1 or more");
        }
        else if (std::strcmp(argv[i], "--show") == 0)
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
    if (!readText(scriptPath, text)) return tool::fail("check: cannot read %s", scriptPath);
    std::vector<ScriptMove> moves;
    if (!parseScript(text, moves, error)) return tool::fail("check: %s: %s", scriptPath, error.c_str());
    auto game = std::make_unique<Game>();
    if (!startFromSource(path, replace, oddSteps, *game)) return 1;
    for (size_t i = 0; i < moves.size(); ++i) {
        playFrame(*game, moves[i]);
        if (levelFinished(*game)) {
            std::printf("finished in %zu frames of %zu\n", i + 1, moves.size());
            if ((slack > 0 || needs) && replace.empty()) return design::printDesignChecks(path, moves, slack, needs) ? 0 : 1;
            return 0;
        }
        if (show) {
            std::printf("-- frame %zu\n", i + 1);
            printCells(*game);
        }
    }
    std::printf("not finished after %zu frames: hero last seen at (%d, %d)\n", moves.size(), game->hero.heroCellX,
                game->hero.heroCellY);
    printCells(*game);
    return 1;
}

tool::ToolCommand solve{"solve", "solve LEVEL.txt [--remove C] [--replace CD] [--wait N] [--prefix SCRIPT]   shortest solution",
                        runSolve};
tool::ToolCommand check{"check", "check LEVEL.txt SCRIPT [--odd] [--remove C] [--show] [--slack N] [--needs]   play a solution and tell where it ends", runCheck};

}  // namespace
