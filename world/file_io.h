// Opening, replacing and removing files named by UTF-8 paths. Inside the game every path is
// UTF-8; on Windows the narrow C calls would read it in the system's code page (and could not
// open a folder named in another script at all), so there these go through the wide calls.
#pragma once

#include <cstdio>

namespace bd {

// std::fopen for a UTF-8 path ("rb", "wb"); nullptr when the file cannot be opened, or the path
// is not valid UTF-8 or too long for the system.
std::FILE* openFile(const char* path, const char* mode);

// Puts file `from` in the place of `to`, replacing it, in one step (where Windows' rename would
// refuse to replace an existing file). 1 on success.
int replaceFile(const char* from, const char* to);

// Removes a file; 1 when it is gone.
int removeFile(const char* path);

// 1 when something (a file or a folder) is at `path`; 1 when it is a folder.
int pathExists(const char* path);
int isFolder(const char* path);

// What stands at a folder's path, for the reasons the game gives.
enum class FolderState : int { Folder, Missing, Unreachable, NotAFolder, Unreadable };
FolderState folderState(const char* path);

// Makes one folder (private to the user where the system has such rights); 1 when it is there.
int makeFolder(const char* path);

}  // namespace bd
