// The player's files as one file, to take them to another machine or browser or keep a copy:
// the progress (LevelInfo.dat), the level left in the middle (resume.txt), the settings
// (settings.txt), the replays (replays/NN-best.txt, replays/NN-latest.txt) and the levels the
// player made in the editor (levels/NAME.txt, levels/NAME.solution). It is text with each file's
// bytes in it as they are:
//
//   barrowdeep-player-files 1
//   file LevelInfo.dat 128
//   <128 bytes>
//   file replays/03-best.txt 61
//   <61 bytes>
//   end
//
// (each file's bytes are followed by one '\n'). The reader is strict and bounded: any other line,
// a name that is not one of the player's files, a file twice, a size over its bound or one that
// runs past the end, anything after "end", or more than kArchiveMax bytes in all, and the whole
// archive is refused with the reason. An import writes nothing unless all of it reads.
//
// A level's NAME is at most kLevelFileNameMax characters of letters, digits, '-', '_' and '.',
// starting with a letter or digit and without ".." (so never a path nor a hidden file, and a name
// the web page keeps); any other name under levels/ is refused. An export carries the first
// kLevelSetMaxSources levels of the levels/ folder in name order (those the game's list shows) and
// the solutions of those, regular files only, each at most kArchiveFileMax bytes; files there
// under other names are not the player's levels and stay out. An archive of an older game, without levels, imports as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/level_set.h"

namespace bd {

inline constexpr size_t kArchiveMax = 8u << 20;       // bytes of a whole archive
inline constexpr size_t kArchiveFileMax = 1u << 20;   // bytes of one file in it
inline constexpr size_t kLevelFileNameMax = 64;       // characters of a level's NAME
// Every player's file at once: 3, two replays a level, and a source and a solution a level of his.
inline constexpr size_t kArchiveFilesMax = 3 + 2 * 51 + 2 * kLevelSetMaxSources;

struct ArchivedFile {
    std::string name;
    std::string bytes;
};

// 1 when `name` is one of the player's files an archive may hold.
int isArchivedName(const std::string& name);
// 1 when `name` ("NAME.txt", "NAME.solution") may be a level of the player's in an archive.
int isLevelFileName(const std::string& name);

// Reads an archive; 1 with its files, else 0 with a one-line reason.
int readPlayerArchive(const uint8_t* data, size_t size, std::vector<ArchivedFile>& files, std::string& error);
// The archive of these files.
std::string writePlayerArchive(const std::vector<ArchivedFile>& files);

// The player's files in the per-user folder, gathered into an archive (those that are there).
// 0 with a reason when one of them cannot be read, or they come to more than kArchiveMax bytes.
int exportPlayerFiles(std::string& archive, int& count, std::string& error);
// Puts the files of an archive into the per-user folder, each replacing the one of its name
// (the player's other files stay). 0 with a reason, and nothing written, when the archive does
// not read; 0 with a reason when a write fails (the files before it are written).
int importPlayerFiles(const uint8_t* data, size_t size, int& count, std::string& error);

// The game's own export and import (the pause menu's entries): the archive is kPlayerArchiveName in
// the per-user folder, where the player finds it and puts one to bring in. Each returns 1 or 0 and
// the one line to tell the player (the file's full path, how many files, or the reason).
inline constexpr char kPlayerArchiveName[] = "player-files.txt";
int exportPlayerFilesToFolder(std::string& line);
int importPlayerFilesFromFolder(std::string& line);

}  // namespace bd
