// Where the game's data files live, and the program-wide quit request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// Room for the data folder with a file name appended.
inline constexpr int kPathMax = 1024;

// 1 once the program is to shut down; never cleared while the program runs.
extern int32_t quitRequested;

void requestQuit();

// The folder that holds the "Barrowdeep" data folder, as given on the command line
// (`--root DIR`); nullptr clears it. Must be set before the first lookup to take effect.
void setDataRootOption(const char* dir);

// Fills buf (at least kPathMax bytes) with the data folder, ending in '/', so that a file name
// can be appended directly; an empty string (and a quit request) when no folder can be found.
// The first successful lookup is kept for the rest of the run.
void getDataFolder(char* buf);

// The data folder followed by name, into buf (kPathMax bytes). Returns 0 (and an empty buf)
// when the result would not fit.
int dataFilePath(char* buf, const char* name);

// The player's own folder: progress, resume, replays and settings live here, apart from the
// game data (which may be read-only). Same conventions as getDataFolder: buf (kPathMax bytes)
// gets the folder ending in '/', or an empty string when there is none. The folder is created
// on first use.
void getUserFolder(char* buf);

// The per-user folder followed by name (which may contain a subfolder, e.g. "replays/07.txt"),
// into buf (kPathMax bytes). Returns 0 (and an empty buf) when there is no folder or the result
// would not fit.
int userFilePath(char* buf, const char* name);

// Forget the cached folder and the command-line option; for tests.
void resetDataFolderForTests();

}  // namespace bd
