// A level set of the player's own: any folder of level sources (`barrowdeep --levels DIR`), in
// the text form of our own levels. The levels are the folder's NAME.txt files in the order of
// their names, each with its solution NAME.solution beside it when there is one (for the
// hints). A source that does not load is kept in the list with its one-line reason and never
// stops the rest; the set's progress, resume and replays live in a folder of their own in the
// per-user one, named by a digest of the set's folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/script.h"
#include "world/state.h"
#include "world/text_map.h"

namespace bd {

// At most this many sources are read from one folder; the game's table holds kLevelCount levels,
// and the sources after those are listed as left out.
inline constexpr size_t kLevelSetMaxSources = 256;

struct LevelSetEntry {
    std::string name;    // the file's name ("03-bridge.txt")
    std::string path;
    int32_t loaded = 0;  // 1: `map` is the level
    std::string reason;  // why it did not load ("03-bridge.txt:7: ragged row: ..."), one line
    std::shared_ptr<TextMap> map;
    int32_t hasSolution = 0;
    std::vector<ScriptMove> solution;
    std::string solutionReason;  // why the solution beside it is not used, one line ("" for none)
};

struct LevelSet {
    std::string folder;        // as given
    std::string digest;        // 16 hex digits of the folder's full path
    std::vector<LevelSetEntry> levels;  // in the order of their file names
    size_t leftOut = 0;        // sources beyond kLevelSetMaxSources, not read at all
};

// Reads the folder. 1, or 0 with a one-line reason when it cannot be read at all (missing, not
// a folder); a folder without a level source reads as an empty set.
int readLevelSet(const char* folder, LevelSet& out, std::string& error);

// The set's own folder within the per-user one ("sets/0123456789abcdef/"), for
// setPlayerFilesSubfolder (world/datafolder.h).
std::string levelSetSubfolder(const LevelSet& set);

// The levels that load, in order, as a level table of the game (the first kLevelCount of them);
// how many it holds.
int32_t levelSetTable(const LevelSet& set, LevelTable& table);

}  // namespace bd
