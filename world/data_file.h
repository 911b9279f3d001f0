// Opening the files the game reads from outside (levels, pictures, sounds, progress, scripts):
// only regular files are read, and a FIFO or a device in their place can neither hang the
// start nor be mistaken for a damaged file.
#pragma once

#include <cstddef>
#include <cstdio>

namespace bd {

enum class FileProblem : int {
    None = 0,          // a regular file that can be read
    Missing,           // nothing there (or a folder on the way is missing)
    PermissionDenied,  // there, but we may not read it
    Folder,            // a folder stands where the file should be
    NotAFile,          // a FIFO, a device or a socket
    Unreadable,        // any other reason the system gives
};

// Opens `path` for reading as bytes, never blocking on what it finds there. nullptr, with the
// reason in `problem` (when given), for anything but a readable regular file.
std::FILE* openDataFile(const char* path, FileProblem* problem = nullptr);

// What stands at `path`, as openDataFile would find it (the file is opened and closed again).
FileProblem probeDataFile(const char* path);

// The reason in words that finish a sentence about the file: "is missing", "cannot be read
// (permission denied)", "is a folder, not a file", ... ("" for None).
const char* fileProblemText(FileProblem problem);

// The same for a failed system call's errno, for files the game writes ("permission denied",
// "the disk is full", "the disk is read-only", ...).
const char* writeErrorText(int error);

}  // namespace bd
