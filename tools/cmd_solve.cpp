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

#include "tools/tool.h"
#include "session/history.h"
#include "session/level_start.h"
#include "session/script.h"
#include "session/step.h"
#include "world/level.h"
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
int startFromSource(const char* path, const std::vector<Replacement>& replace, bool oddSteps, Game& game,
                    LevelTable* keep = nullptr) {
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
    auto own = std::make_unique<LevelTable>();
    LevelTable* table = keep != nullptr ? keep : own.get();
    table->levels[0] = map->level;
    std::memset(&game, 0, sizeof game);
    // The water's step count is never reset between levels, so a level may start on either parity.
    if (oddSteps) game.water.stepCounter = 1;
    game.phase = Playing;
    startLevel(game, *table, 0);
    return 1;
}

// What of a snapshot decides the future: the map, the rule counters, the state of one-shot
// animations (a looping one's frame changes nothing), the water, the tick state and a pending
// request.
uint64_t stateHash(const Game& g) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    auto mix = [&h](uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    };
    const World& w = g.world;
    for (int x = 0; x < w.mapWidth; ++x)
        for (int y = 0; y < w.mapHeight; ++y)
            for (int k = 0; k < kLayers; ++k) {
                const int i = mapIndex(x, y, k);
                const int id = w.map[i];
                if (id == Empty) continue;
                const CellState& s = w.cells[i];
                uint64_t v = static_cast<uint64_t>(i) << 40 | static_cast<uint64_t>(static_cast<uint8_t>(id)) << 32 |
                             static_cast<uint64_t>(static_cast<uint8_t>(s.counter)) << 24 |
                             static_cast<uint64_t>(static_cast<uint8_t>(s.flags)) << 16;
                if (ObjectTypeTable[id].animFlags == kAnimOneShot)
                    v |= static_cast<uint64_t>(static_cast<uint8_t>(s.frame)) << 8 | static_cast<uint8_t>(s.tick);
                mix(v);
            }
    bool wet = g.water.sourceCount > 0;
    const uint8_t* f = g.water.grid.subcellFlags;
    const int cols = 3 * w.mapWidth, rows = 3 * w.mapHeight;
    for (int r = 0; r < rows; ++r) {
        uint64_t acc = 0;
        for (int c = 0; c < cols; ++c) {
            const uint8_t b = f[r * kSubCols + c];
            if ((b & (kWaterFull | kWaterOpen)) == (kWaterFull | kWaterOpen)) wet = true;
            acc = acc * 1099511628211ull + b;
        }
        mix(acc);
    }
    for (int i = 0; i < g.water.drainCount; ++i) mix(static_cast<uint64_t>(g.water.drains[i].x * 64 + g.water.drains[i].y));
    mix(static_cast<uint64_t>(g.water.drainCount));
    if (wet) mix(static_cast<uint64_t>(g.water.stepCounter & 1) + 7);
    mix(static_cast<uint64_t>(g.tick.tickCounter) | static_cast<uint64_t>(g.tick.switchOn) << 8 |
        static_cast<uint64_t>(g.hero.directionRequest) << 16);
    return h;
}

bool heroOnMap(const Game& g) {
    for (int x = 0; x < g.world.mapWidth; ++x)
        for (int y = 0; y < g.world.mapHeight; ++y)
            if (isAnyHero(g.world.map[mapIndex(x, y, kMiddle)])) return true;
    return false;
}

// One step of the search: a direction key, or a wait of some frames without a key.
struct Step {
    ScriptMove key;  // 1..4, or 0 for the wait
};

void applyStep(Game& g, ScriptMove key, int waitFrames) {
    if (key > 0) {
        stepFrame(g, key);
        return;
    }
    for (int i = 0; i < waitFrames && !levelFinished(g); ++i) stepFrame(g, 0);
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
    int waitFrames = 3;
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
        if (!parseScript(text, prefixPath, prefix, error)) return tool::fail("solve: %s", error.c_str());
        for (ScriptMove m : prefix) stepFrame(*start, m);
    }

    struct Node {
        int32_t parent;
        ScriptMove key;
    };
    std::vector<Node> nodes{{-1, 0}};
    std::unordered_set<uint64_t> seen{stateHash(*start)};
    std::vector<Game> frontier{*start}, next;
    std::vector<int32_t> frontierIds{0}, nextIds;
    const int keyCount = waitFrames > 0 ? 5 : 4;
    static const ScriptMove kKeys[5] = {1, 2, 3, 4, 0};
    int32_t found = -1;
    for (int depth = 0; found < 0 && !frontier.empty(); ++depth) {
        next.clear();
        nextIds.clear();
        for (size_t f = 0; f < frontier.size() && found < 0; ++f)
            for (int m = 0; m < keyCount; ++m) {
                Game g = frontier[f];
                applyStep(g, kKeys[m], waitFrames);
                if (levelFinished(g) || (reachX >= 0 && isAnyHero(g.world.map[mapIndex(reachX, reachY, kMiddle)]))) {
                    nodes.push_back({frontierIds[f], kKeys[m]});
                    found = static_cast<int32_t>(nodes.size() - 1);
                    break;
                }
                if (!heroOnMap(g) || !seen.insert(stateHash(g)).second) continue;
                nodes.push_back({frontierIds[f], kKeys[m]});
                if (static_cast<long>(nodes.size()) > maxStates) {
                    std::printf("no solution found within %ld states (depth %d)\n", maxStates, depth);
                    return 1;
                }
                next.push_back(g);
                nextIds.push_back(static_cast<int32_t>(nodes.size() - 1));
            }
        frontier.swap(next);
        frontierIds.swap(nextIds);
    }
    if (found < 0) {
        std::printf("no solution: all %zu states searched\n", nodes.size());
        return 1;
    }
    std::vector<ScriptMove> steps;
    for (int32_t n = found; n > 0; n = nodes[n].parent) steps.push_back(nodes[n].key);
    std::vector<ScriptMove> script = prefix;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it > 0)
            script.push_back(*it);
        else
            script.insert(script.end(), static_cast<size_t>(waitFrames), 0);
    }
    // The last wait may be longer than needed: keep only the frames it took to finish.
    Game check = *start;
    std::vector<ScriptMove> used;
    for (ScriptMove m : std::vector<ScriptMove>(script.begin() + static_cast<long>(prefix.size()), script.end())) {
        stepFrame(check, m);
        used.push_back(m);
        if (levelFinished(check)) break;
        if (reachX >= 0 && isAnyHero(check.world.map[mapIndex(reachX, reachY, kMiddle)])) break;
    }
    used.insert(used.begin(), prefix.begin(), prefix.end());
    std::fprintf(stderr, "solved: %zu frames, %zu states searched\n", used.size(), nodes.size());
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
    bool oddSteps = false, show = false;
    std::vector<Replacement> replace;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--odd") == 0)
            oddSteps = true;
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
    if (path == nullptr || scriptPath == nullptr) return tool::fail("check: needs LEVEL.txt SCRIPT [--odd] [--remove C]");
    std::string text, error;
    if (!readText(scriptPath, text)) return tool::fail("check: cannot read %s", scriptPath);
    std::vector<ScriptMove> moves;
    if (!parseScript(text, scriptPath, moves, error)) return tool::fail("check: %s", error.c_str());
    auto game = std::make_unique<Game>();
    auto table = std::make_unique<LevelTable>();
    if (!startFromSource(path, replace, oddSteps, *game, table.get())) return 1;
    // Undo, redo and restart play as in the game, with the level's history.
    History history;
    historyBegin(history, *game, *table, 0);
    for (size_t i = 0; i < moves.size(); ++i) {
        historyPlay(history, *game, moves[i]);
        if (levelFinished(*game)) {
            std::printf("finished in %zu frames of %zu\n", i + 1, moves.size());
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
tool::ToolCommand check{"check", "check LEVEL.txt SCRIPT [--odd]   play a solution and tell where it ends", runCheck};

}  // namespace
