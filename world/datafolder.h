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

// The folder for the player's own files (progress), ending in a separator, into buf (kPathMax
// bytes): the data folder, except on Windows when the data folder cannot be written (a program
// folder), where it is the user's application-data folder. Empty when no data folder was found.
void getUserFolder(char* buf);

// The per-user folder followed by name, into buf (kPathMax bytes); 0 (and an empty buf) when
// it would not fit.
int userFilePath(char* buf, const char* name);

// Forget the cached folder and the command-line option; for tests.
void resetDataFolderForTests();

}  // namespace bd
