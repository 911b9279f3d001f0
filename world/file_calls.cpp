/*
 * Wraps the operating system's file calls twice, once for Windows and once for POSIX, so that
 * callers see one behaviour: a negative result means failure and errno holds the reason. On
 * Windows each path first goes through widen, and renameOver translates the system's own error
 * codes into errno values. Reads and writes may move fewer bytes than asked, so the caller has to
 * loop.
 */
#include "world/file_calls.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace bd::sys {

#ifdef _WIN32

namespace {

constexpr int kWideRoom = 1024;

// The length -1 makes the conversion include the terminator, so even an empty path yields 1 and 0
// can only mean failure. Malformed UTF-8 ends up with the same errno as a path that is too long.
bool widen(const char* utf8, wchar_t* out) {
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, kWideRoom) > 0) return true;
    errno = ENAMETOOLONG;
    return false;
}

}  // namespace

int openNew(const char* path) {
    wchar_t w[kWideRoom];
    if (!widen(path, w)) return -1;
    // _O_EXCL is CREATE_NEW: anything at the name, a link included, makes it fail.
    return _wopen(w, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int openRead(const char* path) {
    wchar_t w[kWideRoom];
    if (!widen(path, w)) return -1;
    return _wopen(w, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// _write takes an unsigned count and returns an int, so one call is capped at 0x40000000 bytes (1
// GiB). Of a 3 GiB request, the first call writes at most 1 GiB and returns that count.
long writeSome(int fd, const void* data, size_t size) {
    const unsigned part = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return _write(fd, data, part);
}

long readSome(int fd, void* data, size_t size) {
    const unsigned part = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
    return _read(fd, data, part);
}

int syncFile(int fd) { return _commit(fd); }
int closeFile(int fd) { return _close(fd); }

int renameOver(const char* from, const char* to) {
    wchar_t wf[kWideRoom], wt[kWideRoom];
    if (!widen(from, wf) || !widen(to, wt)) return -1;
    if (MoveFileExW(wf, wt, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    // Taken before GetFileAttributesW, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    const DWORD there = GetFileAttributesW(wt);
    if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return -1;
    }
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: errno = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
        case ERROR_WRITE_PROTECT: errno = EROFS; break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
        default: errno = EIO; break;
    }
    return -1;
}

// MOVEFILE_WRITE_THROUGH has flushed the folder's entry already.
int syncFolder(const char*) { return 0; }

#else

int openNew(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
}

int openRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

long writeSome(int fd, const void* data, size_t size) { return static_cast<long>(write(fd, data, size)); }
long readSome(int fd, void* data, size_t size) { return static_cast<long>(read(fd, data, size)); }

int syncFile(int fd) { return fsync(fd); }
int closeFile(int fd) { return close(fd); }

int renameOver(const char* from, const char* to) { return std::rename(from, to); }

// A file's own fsync need not save its name, so a rename is only sure to last once the folder
// holding it is flushed too.
int syncFolder(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    const int synced = fsync(fd);
    // close may change errno, so fsync's reason is kept across it.
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

#endif

}  // namespace bd::sys
