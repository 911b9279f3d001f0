// The system's file calls that the safe writer and reader make (world/safe_file.h), each in one
// place and nothing else in its file, so that a test program can link its own in their stead
// (tests/support/faulty_file_calls.cpp makes the Nth call fail). Paths are UTF-8; on Windows
// they go through the wide calls. Every call sets errno when it fails.
#pragma once

#include <cstddef>

namespace bd::sys {

// Creates a new file for writing (as the user's umask allows): it must not exist yet, and a link at the
// name is never followed. A descriptor, or -1.
int openNew(const char* path);
// Opens an existing file for reading without waiting for a writer (a FIFO) or taking a terminal.
int openRead(const char* path);
// Writes part of the bytes; how many, or -1.
long writeSome(int fd, const void* data, size_t size);
long readSome(int fd, void* data, size_t size);
// Flushes the file's bytes to the disk itself. 0, or -1.
int syncFile(int fd);
int closeFile(int fd);
// Puts `from` in the place of `to` in one step, replacing what is there (a link is replaced,
// never followed). 0, or -1.
int renameOver(const char* from, const char* to);
// Flushes a folder's entries to the disk (where the system can). 0, or -1.
int syncFolder(const char* path);

}  // namespace bd::sys
