#pragma once
// The desktop setup launcher: finds the desktop application manager through its App Paths entry and
// starts it with the setup.ini of the current folder. It never shows anything and always exits with 0.
#include <cstddef>

namespace setuplaunch {

constexpr size_t commandLineSize = 1024;
constexpr size_t currentFolderSize = 512;
constexpr const char managerKey[] = "software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";
constexpr int showNormally = 5;  // SW_SHOW

// Turns commandLine, which holds the manager's path (pathLength characters), into the whole command
// line: the path in double quotes (unless it already begins with one), a space, and the quoted full
// path of setup.ini in folder. Returns 1 on success; 0, with commandLine untouched, when the result and
// its terminating zero would not fit in capacity bytes.
int buildCommandLine(char* commandLine, size_t capacity, size_t pathLength, const char* folder,
                     size_t folderLength);

// The whole run of the launcher; returns the exit code, which is always 0.
int runLauncher();

}  // namespace setuplaunch
