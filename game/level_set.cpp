/*
 * Reads a folder of level sources into a list sorted by name, one entry for each source read,
 * whether it loads or not. readLevelSet gathers names, sorts and cuts them, then loads each source
 * with the solution beside it. levelSetTable later packs the loaded entries into the game's table,
 * so a level's number is its place among those and not in the list.
 */
#include "game/level_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "world/level_pack.h"
#include "world/printable.h"

namespace bd {

namespace {

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    // The size test comes first, or the subtraction would wrap for a short name.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// FNV-1a, 64 bits, as 16 hex digits.
std::string digestOf(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    // Unsigned, so that bytes above 127 are not sign-extended into the upper bits.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace

int readLevelSet(const char* folder, LevelSet& out, std::string& error) {
    namespace fs = std::filesystem;
    out = LevelSet{};
    out.folder = folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = printable(std::string(folder)) + ": " + (fs::exists(folder, ec) ? "not a folder" : "no such folder");
        return 0;
    }
    // Made full and normalised so that "mine" and "./mine" give one digest, and so one folder of
    // progress.
    const fs::path full = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    out.digest = digestOf(full.string());
    std::vector<std::string> names;
    size_t seen = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden files and what editors leave beside a file are not levels.
        if (name.empty() || name[0] == '.' || !endsWith(name, ".txt") || name.size() == 4) continue;
        // Counts sources only, up to 1024. They come in the directory's order, not by name.
        if (++seen > 4 * kLevelSetMaxSources) break;  // a folder of thousands: the first names will do
        names.push_back(name);
    }
    if (ec) {
        error = printable(std::string(folder)) + ": cannot be read (" + ec.message() + ")";
        return 0;
    }
    // Sorted before the cut, so names decide what stays: of 300 sources the first 256 are kept and
    // leftOut is 44.
    std::sort(names.begin(), names.end());
    if (names.size() > kLevelSetMaxSources) {
        out.leftOut = names.size() - kLevelSetMaxSources;
        names.resize(kLevelSetMaxSources);
    }
    int32_t playable = 0;
    for (const std::string& name : names) {
        LevelSetEntry e;
        e.name = name;
        e.path = (fs::path(folder) / name).string();
        e.map = std::make_shared<TextMap>();
        std::string why;
        // Read even when the table is full, so a broken source gives its own reason.
        if (!readLevelSource(e.path, *e.map, why)) {
            // "DIR/NAME.txt:7: reason" names the file by its name alone in the list.
            if (why.compare(0, e.path.size(), e.path) == 0) why = name + why.substr(e.path.size());
            e.reason = printable(why);
            e.map.reset();
        } else if (playable == kLevelCount) {
            e.reason = name + ": beyond the " + std::to_string(kLevelCount) + " levels a set holds";
            e.map.reset();
        } else {
            e.loaded = 1;
            ++playable;
            // The filter above ensures the four letters cut here are ".txt": "03-bridge.txt" looks
            // for "03-bridge.solution". A bad solution leaves the level loaded.
            const std::string solution = e.path.substr(0, e.path.size() - 4) + ".solution";
            std::string text;
            if (fs::exists(solution, ec)) {
                if (readScriptFile(solution, text, why) && parseScript(text, name.substr(0, name.size() - 4) + ".solution", e.solution, why))
                    e.hasSolution = 1;
                else
                    e.solutionReason = printable(why);
            }
        }
        out.levels.push_back(std::move(e));
    }
    return 1;
}

// Follows the folder's full path, so a folder that is moved gets a new one.
std::string levelSetSubfolder(const LevelSet& set) { return "sets/" + set.digest + "/"; }

int32_t levelSetTable(const LevelSet& set, LevelTable& table) {
    int32_t n = 0;
    for (const LevelSetEntry& e : set.levels)
        if (e.loaded && n < kLevelCount) table.levels[n++] = e.map->level;
    // The rest is blanked so that no level of an earlier set stays.
    for (int32_t i = n; i < kLevelCount; ++i) table.levels[i] = LevelRecord{};
    return n;
}

}  // namespace bd
