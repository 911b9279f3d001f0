// The one way the game and its tools write a file, and the one way they read a file of the
// player's (progress, resume, replays, settings, scripts, and later his own levels and exports).
//
// A write goes to a new temporary file beside the target (created exclusively under a name of
// its own, never through a link), is written, flushed to the disk and only then renamed over
// the target, and the folder is flushed too: a write that fails or dies midway leaves the old
// file as it was, and a link planted anywhere on the way is never followed. A read takes regular
// files only, never waits (a FIFO in the file's place cannot hang the game) and reads no more
// than it was asked to.
#pragma once

#include <cstddef>
#include <string>

namespace bd {

// Where a write stopped, and the system's reason (errno).
enum class WriteStep : int { None, Path, Create, Write, Sync, Close, Rename, FolderSync };
struct WriteFailure {
    WriteStep step = WriteStep::None;
    int error = 0;
};

// Writes the bytes to `path` as described above. 1 on success; 0 with where and why in
// `failure` (when given), the target then untouched and no temporary file left.
int writeFileSafely(const char* path, const void* data, size_t size, WriteFailure* failure = nullptr);

// The failure in words that finish "cannot save settings.txt: ..." ("the disk is full",
// "a folder stands in its place", "flushing it to the disk failed (input/output error)").
std::string writeFailureText(const WriteFailure& failure);

// Removes what writes to `path` that died midway left beside it: only files of ours (named as
// our temporaries are, of a program that no longer runs, owned by this user, regular files).
void removeStaleTemporaries(const char* path);

enum class ReadResult : int { Read, Missing, Refused };

// Reads the whole file at `path` into `out` when it is a regular file of at most `limit` bytes.
// Missing: nothing there (a folder on the way missing included). Refused: `why` finishes a
// sentence about the file ("is a FIFO, not a file", "cannot be read (permission denied)",
// "is larger than 8192 bytes").
ReadResult readFileSafely(const char* path, size_t limit, std::string& out, std::string& why);

// What stands at `path` when it is not a file ("a folder", "a FIFO", "a device", "a socket");
// nullptr for a regular file or nothing at all. Links are followed.
const char* notAFileKind(const char* path);

}  // namespace bd
