#include "world/level_pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "world/printable.h"
#include "world/safe_file.h"

namespace bd {

namespace {

constexpr int G = 1 << kGround;
constexpr int M = 1 << kMiddle;
constexpr int T = 1 << kTop;

// Where each code is at home. The ground holds floors and what lies in them, the top layer what
// hangs over a cell, the middle layer the hero and all that moves or blocks. Empty goes anywhere;
// the effort mark and the water tiles are pictures, not objects.
// clang-format off
constexpr int kCodeLayers[] = {
    G | M | T,  // 0 empty
    M,          // 1 wall
    G,          // 2 floor
    M, M, M, M, // 3 filled box, 4 box, 5 ball, 6 hero facing left
    0,          // 7 effort mark
    M, M, M,    // 8 lock, 9 key, 10 water source
    G,          // 11 rubble
    M, M, M,    // 12 drain, 13 switch, 14 thrown switch
    G,          // 15 flame nozzle
    T,          // 16 upper flame
    M, M, M, M, M,  // 17 torch, 18 lit torch, 19 keg, 20 lit keg, 21 explosion
    T,          // 22 breakable wall
    G, G,       // 23, 24 plain floors
    0,          // 25 water tiles
    M,          // 26 key turning
    T,          // 27 lower flame
    M, M,       // 28 exit door, 29 opening door
    T,          // 30 exit
    M, M,       // 31 ball dropping, 32 hero facing right
    T,          // 33 fire
    M, M, M, M, M,  // 34, 35 burnt hero, 36, 37, 38 fixed
    M, M, M, M, M, M, M,  // 39 plug, 40 plugged drain, 41, 42 pipe pieces, 43, 44, 45 pipes
    T,          // 46 spring
    M, M, M,    // 47 crate, 48 burning crate, 49 mine
    G,          // 50 lava
    M, M,       // 51 closed gate, 52 heavy block
    G,          // 53 pressure plate
    M, M, M, M, M,  // 54 bomb, 55 lit bomb, 56 fixed, 57 heavy block, 58 stained glass
    G, G,       // 59 shattered glass, 60 open gate
    M,          // 61 fixed
    G,          // 62 mud
};
// clang-format on
static_assert(std::size(kCodeLayers) == kObjectTypeCount, "one entry per object code");

const char* kLayerNames[kLayers] = {"ground", "middle", "top"};

void setError(char* error, size_t size, int line, const char* what) {
    if (error != nullptr && size > 0) std::snprintf(error, size, "line %d: %s", line, what);
}

int cellCode(const TextMap& m, int x, int y, int k) {
    return m.level.cells[x * m.level.height * 3 + y * 3 + k];
}

// "line N: reason" from the parser or the checks becomes "FILE:N: reason".
std::string withFile(const std::string& path, const char* lineMessage) {
    int line = 0, used = 0;
    if (std::sscanf(lineMessage, "line %d: %n", &line, &used) == 1 && used > 0)
        return path + ":" + std::to_string(line) + ": " + (lineMessage + used);
    return path + ":1: " + lineMessage;
}

// NN-name.txt with NN two digits: the number, else -1.
int levelNumberOf(const std::string& name) {
    if (name.size() < 8 || name.compare(name.size() - 4, 4, ".txt") != 0) return -1;
    if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9' || name[2] != '-') return -1;
    if (name.size() == 7) return -1;  // "NN-.txt": no name
    return (name[0] - '0') * 10 + (name[1] - '0');
}

}  // namespace

int codeLayers(int id) { return isObjectCode(id) ? kCodeLayers[id] : 0; }

int checkLevelSource(const TextMap& m, char* error, size_t errorSize) {
    const int w = m.level.width, h = m.level.height;
    if (m.titleLine == 0 || m.title[0] == '\0') {
        setError(error, errorSize, 1, "no title: line");
        return 0;
    }
    if (m.noteLine == 0 || m.note[0] == '\0') {
        setError(error, errorSize, m.titleLine, "no note: line");
        return 0;
    }
    if (w == 0 || h == 0) {
        setError(error, errorSize, m.titleLine, "the map is empty (give a middle: grid)");
        return 0;
    }
    int heroes = 0, exits = 0, sources = 0, firstHeroLine = 0;
    for (int k = 0; k < kLayers; ++k)
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) {
                const int id = cellCode(m, x, y, k);
                if ((codeLayers(id) & (1 << k)) == 0) {
                    char what[128];
                    std::snprintf(what, sizeof what, "'%c' (code %d) does not belong in the %s layer (column %d)",
                                  kLegend[id], id, kLayerNames[k], x + 1);
                    setError(error, errorSize, m.rowLine[k][y], what);
                    return 0;
                }
                if (isHero(id)) {
                    if (++heroes == 2) {
                        char what[96];
                        std::snprintf(what, sizeof what, "a second hero (column %d; the first is on line %d)", x + 1,
                                      firstHeroLine);
                        setError(error, errorSize, m.rowLine[k][y], what);
                        return 0;
                    }
                    firstHeroLine = m.rowLine[k][y];
                }
                if (id == ExitDoor || id == Exit) ++exits;
            }
    // The game feeds the first ten sources it finds, column by column from the bottom up.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (cellCode(m, x, y, kMiddle) == WaterSource && ++sources > kMaxSources) {
                char what[96];
                std::snprintf(what, sizeof what, "more than %d water sources: this one would stay dry (column %d)",
                              kMaxSources, x + 1);
                setError(error, errorSize, m.rowLine[kMiddle][y], what);
                return 0;
            }
    if (heroes == 0) {
        setError(error, errorSize, m.titleLine, "no hero ('<' or '>' in the middle layer)");
        return 0;
    }
    if (exits == 0) {
        setError(error, errorSize, m.titleLine, "no way out (an exit door 'E' or an exit 'x')");
        return 0;
    }
    // needs: names objects of this map, one legend character each.
    for (const char* c = m.needs; *c != '\0'; ++c) {
        if (*c == ' ') continue;
        const int id = legendCode(*c);
        bool present = false;
        for (int i = 0; id > 0 && i < w * h * 3; ++i) present = present || m.level.cells[i] == id;
        if (!present || (c[1] != '\0' && c[1] != ' ')) {
            char what[96];
            std::snprintf(what, sizeof what, "needs: '%s' is not one object of this map", printableChar(*c).c_str());
            setError(error, errorSize, m.needsLine, what);
            return 0;
        }
    }
    return 1;
}

int findLevelSources(const char* dir, std::vector<LevelSource>& out, std::string& error) {
    namespace fs = std::filesystem;
    out.clear();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = std::string(dir) + ":1: not a folder of level sources";
        return 0;
    }
    std::vector<LevelSource> found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
        const int n = levelNumberOf(name);
        if (n < 0 || n >= kLevelCount) {
            error = e.path().string() + ":1: not a level source name (NN-name.txt, NN from 00 to 50)";
            return 0;
        }
        found.push_back({e.path().string(), n});
    }
    if (ec) {
        error = std::string(dir) + ":1: cannot read the folder: " + ec.message();
        return 0;
    }
    std::sort(found.begin(), found.end(), [](const LevelSource& a, const LevelSource& b) {
        return a.number != b.number ? a.number < b.number : a.path < b.path;
    });
    for (size_t i = 1; i < found.size(); ++i)
        if (found[i].number == found[i - 1].number) {
            error = found[i].path + ":1: level " + std::to_string(found[i].number) + " given twice (also " +
                    found[i - 1].path + ")";
            return 0;
        }
    for (int n = 0; n < kLevelCount; ++n)
        if (static_cast<size_t>(n) >= found.size() || found[n].number != n) {
            char num[8];
            std::snprintf(num, sizeof num, "%02d", n);
            error = std::string(dir) + "/" + num + "-*.txt:1: level " + std::to_string(n) + " is missing";
            return 0;
        }
    out = std::move(found);
    return 1;
}

int readLevelSource(const std::string& path, TextMap& out, std::string& error) {
    // A level file is a few kilobytes; a folder, a FIFO or a device is refused by name.
    constexpr size_t kLevelSourceMax = 1 << 20;
    std::string s, why;
    switch (readFileSafely(path.c_str(), kLevelSourceMax, s, why)) {
        case ReadResult::Read: break;
        case ReadResult::Missing: error = path + ": is missing"; return 0;
        case ReadResult::Refused: error = path + ": " + why; return 0;
    }
    if (s.find('\0') != std::string::npos) {
        error = path + ":1: holds a zero byte (not a text file)";
        return 0;
    }
    char message[256] = "";
    if (!parseTextMap(s.c_str(), out, message, sizeof message) || !checkLevelSource(out, message, sizeof message)) {
        error = withFile(path, message);
        return 0;
    }
    return 1;
}

std::string levelSourceText(const TextMap& m) {
    std::string out = std::string("title: ") + m.title + "\nnote: " + m.note + "\n";
    if (m.needs[0] != '\0') out += std::string("needs: ") + m.needs + "\n";
    const int w = m.level.width, h = m.level.height;
    bool layerBefore = false;
    for (int k = 0; k < kLayers; ++k) {
        bool empty = true;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) empty = empty && cellCode(m, x, y, k) == Empty;
        if (empty && k != kMiddle) continue;
        if (layerBefore) out += '\n';
        layerBefore = true;
        out += std::string(kLayerNames[k]) + ":\n";
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const int id = cellCode(m, x, y, k);
                out += isObjectCode(id) ? kLegend[id] : '?';
            }
            out += '\n';
        }
    }
    return out;
}

std::vector<uint8_t> levelFileBytes(const std::vector<TextMap>& levels) {
    std::vector<uint8_t> out;
    auto put32 = [&out](int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    };
    put32(static_cast<int32_t>(levels.size()));
    for (const TextMap& m : levels) {
        put32(m.level.width);
        put32(m.level.height);
        const size_t n = static_cast<size_t>(m.level.width) * static_cast<size_t>(m.level.height) * 3;
        for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(m.level.cells[i]));
    }
    return out;
}

int packLevelFolder(const char* dir, std::vector<uint8_t>& out, std::string& error) {
    std::vector<LevelSource> sources;
    if (!findLevelSources(dir, sources, error)) return 0;
    std::vector<TextMap> maps(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        if (!readLevelSource(sources[i].path, maps[i], error)) return 0;
    out = levelFileBytes(maps);
    return 1;
}

}  // namespace bd
