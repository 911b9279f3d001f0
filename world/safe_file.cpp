/*
 * Replaces files whole and reads them with checks on their kind and size. A write fills a new
 * temporary beside the target, flushes and closes it, renames it over the target and then flushes
 * the folder, so a failure before the rename leaves the target's old contents alone. Each write
 * first clears temporaries left by processes that no longer run. A read opens the path, checks
 * what the open descriptor refers to, and gathers bytes up to a limit. Errors come back through
 * errno, which has to be taken before another call can change it.
 */
#include "world/safe_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include "world/data_file.h"
#include "world/file_calls.h"
#include "world/file_io.h"

namespace bd {

namespace {

// A temporary file is named "<target>.new-<process>-<serial>".
constexpr char kTempMark[] = ".new";
constexpr int kCreateTries = 16;
constexpr size_t kPathRoom = 1100;

unsigned long thisProcess() {
#ifdef _WIN32
    return static_cast<unsigned long>(GetCurrentProcessId());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Raised before each use and never reset, so each attempt in this process tries another name.
unsigned long tempSerial = 0;

// Gives 0 so that callers can return it directly. An error of 0 is stored as EIO, so a recorded
// failure never carries the code for success.
int fail(WriteFailure* out, WriteStep step, int error) {
    if (out != nullptr) {
        out->step = step;
        out->error = error != 0 ? error : EIO;
    }
    return 0;
}

// The folder part of `path` ("." when it has none).
void folderOf(const char* path, char* out, size_t room) {
    std::snprintf(out, room, "%s", path);
    char* slash = std::strrchr(out, '/');
#ifdef _WIN32
    char* back = std::strrchr(out, '\\');
    if (back != nullptr && (slash == nullptr || back > slash)) slash = back;
#endif
    // "a" gives ".", "/a" gives "/" and "d/a" gives "d"; the root keeps its slash, since cutting
    // there would leave an empty path.
    if (slash == nullptr) std::snprintf(out, room, ".");
    else if (slash == out) out[1] = '\0';
    else *slash = '\0';
}

// Where the file's name starts within `path`.
const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// For a name in the target's folder: 1 when it is one of our temporaries of `base`; the
// process that made it into `process` (0 for the plain "<base>.new" of earlier versions).
int temporaryOf(const char* name, const char* base, unsigned long& process) {
    const size_t lb = std::strlen(base), lm = std::strlen(kTempMark);
    // The first comparison proves that name has at least lb characters, so name + lb stays inside
    // the string.
    if (std::strncmp(name, base, lb) != 0 || std::strncmp(name + lb, kTempMark, lm) != 0) return 0;
    const char* rest = name + lb + lm;
    process = 0;
    if (*rest == '\0') return 1;
    if (*rest != '-') return 0;
    char* end = nullptr;
    process = std::strtoul(rest + 1, &end, 10);
    // At least one digit must stand before the second '-'. With base "a.dat", "a.dat.new-12-3"
    // gives process 12, while "a.dat.new--3" is refused.
    if (end == rest + 1 || *end != '-') return 0;
    const char* serial = end + 1;
    std::strtoul(serial, &end, 10);
    return end != serial && *end == '\0' ? 1 : 0;
}

// Tells whether a temporary may still be in use. Process 0, from a name without a number, counts
// as ended; this process counts as running, so its own temporaries are kept. A number since reused
// by another process merely keeps the leftover longer.
bool processRuns(unsigned long process) {
    if (process == 0) return false;
    if (process == thisProcess()) return true;
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    // Access denied means that the process exists, though it may not be queried.
    if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // A process that has ended can still be opened while somebody holds a handle to it, so the
    // exit code decides.
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
#else
    // Signal 0 delivers nothing and only tests for existence; EPERM means the process is there but
    // belongs to another user.
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
#endif
}

// The reasons of a file system (or a folder we may not read) that cannot flush a folder.
bool cannotSyncFolders(int error) {
    if (error == EINVAL || error == ENOTSUP || error == EACCES || error == EPERM || error == EBADF) return true;
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOTSUP
    if (error == EOPNOTSUPP) return true;
#endif
    return false;
}

}  // namespace

void removeStaleTemporaries(const char* path) {
    char folder[kPathRoom];
    folderOf(path, folder, sizeof folder);
    const char* base = baseName(path);
    // A path ending in a slash names no file, and an empty base would match names that merely
    // begin with ".new".
    if (*base == '\0') return;
#ifdef _WIN32
    char pattern[kPathRoom + 8];
    std::snprintf(pattern, sizeof pattern, "%s\\*", folder);
    wchar_t wpattern[kPathRoom];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pattern, -1, wpattern, kPathRoom) <= 0) return;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(wpattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        char name[kPathRoom];
        // In a do-while, continue goes on to the FindNextFileW condition, so a skipped name still
        // advances the search.
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr) <= 0) continue;
        unsigned long process = 0;
        const DWORD a = found.dwFileAttributes;
        if (!temporaryOf(name, base, process) || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            processRuns(process))
            continue;
        char full[2 * kPathRoom];
        std::snprintf(full, sizeof full, "%s\\%s", folder, name);
        removeFile(full);
    } while (FindNextFileW(h, &found));
    FindClose(h);
#else
    DIR* dir = opendir(folder);
    if (dir == nullptr) return;
    while (const dirent* e = readdir(dir)) {
        unsigned long process = 0;
        if (!temporaryOf(e->d_name, base, process) || processRuns(process)) continue;
        struct stat st {};
        // Only a regular file of this user's: never a link, nor what somebody else put there.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        // Removing relative to the open folder keeps the check and the removal in the same folder,
        // even if its path is renamed meanwhile.
        unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
#endif
}

// Returns 1 once the new contents are in place and the folder is flushed or cannot be flushed on
// this system. On 0, failure (when given) holds the step and its error code.
int writeFileSafely(const char* path, const void* data, size_t size, WriteFailure* failure) {
    if (failure != nullptr) *failure = WriteFailure{};
    // The 48 covers the longest suffix: ".new-" (5), two numbers of up to 20 digits, the '-'
    // between them and the final NUL make 47.
    if (path == nullptr || path[0] == '\0' || std::strlen(path) + 48 > kPathRoom)
        return fail(failure, WriteStep::Path, ENAMETOOLONG);
    removeStaleTemporaries(path);

    char temp[kPathRoom];
    int fd = -1;
    // Stays EEXIST when all 16 names are taken, which writeFailureText words as a reason of its
    // own.
    int error = EEXIST;
    for (int attempt = 0; attempt < kCreateTries && fd < 0; ++attempt) {
        std::snprintf(temp, sizeof temp, "%s%s-%lu-%lu", path, kTempMark, thisProcess(), ++tempSerial);
        fd = sys::openNew(temp);
        if (fd < 0) {
            error = errno;
            if (error != EEXIST) break;  // a name taken (perhaps by a planted link): the next one
        }
    }
    if (fd < 0) return fail(failure, WriteStep::Create, error);

    // The callers' errno is copied into why before the close and the removal here can overwrite
    // it.
    auto giveUp = [&](WriteStep step, int why) {
        if (fd >= 0) sys::closeFile(fd);
        removeFile(temp);
        return fail(failure, step, why);
    };
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const long put = sys::writeSome(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a full disk; carrying on would loop forever.
        if (put <= 0) return giveUp(WriteStep::Write, put < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(put);
    }
    // The contents must reach the disk before the rename, or a power cut could leave the new name
    // on incomplete data.
    if (sys::syncFile(fd) != 0) return giveUp(WriteStep::Sync, errno);
    const int closed = sys::closeFile(fd);
    // Cleared before the result is tested, so giveUp does not close the descriptor a second time.
    fd = -1;
    if (closed != 0) return giveUp(WriteStep::Close, errno);
    if (sys::renameOver(temp, path) != 0) return giveUp(WriteStep::Rename, errno);

    // The new name must survive a power cut too. A file system that cannot flush a folder says
    // so; the rename was atomic all the same.
    char folder[kPathRoom];
    folderOf(path, folder, sizeof folder);
    if (sys::syncFolder(folder) != 0) {
        const int why = errno;
        // This failure comes after the rename: the call returns 0 although the target already has
        // its new contents, and there is no temporary left to remove.
        if (!cannotSyncFolders(why)) return fail(failure, WriteStep::FolderSync, why);
    }
    return 1;
}

std::string writeFailureText(const WriteFailure& f) {
    // EEXIST gets this wording for the Create step; the Rename case below tests EEXIST itself and
    // reports a folder in the way.
    const std::string reason = f.error == EEXIST ? "its temporary names are all taken" : writeErrorText(f.error);
    switch (f.step) {
        case WriteStep::Sync: return "flushing it to the disk failed (" + reason + ")";
        case WriteStep::FolderSync: return "flushing its folder to the disk failed (" + reason + ")";
        case WriteStep::Rename: return f.error == EISDIR || f.error == ENOTEMPTY || f.error == EEXIST
                                           ? std::string("a folder stands in its place")
                                           : "putting it in place failed (" + reason + ")";
        default: return reason;
    }
}

namespace {

// Returns nullptr for a regular file, otherwise a phrase for the message.
const char* kindOfMode(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
#ifndef _WIN32
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISBLK(mode)) return "a device";
#endif
    if (S_ISCHR(mode)) return "a device";
    if (S_ISREG(mode)) return nullptr;
    return "not a file";
}

}  // namespace

// A path that cannot be examined also gives nullptr, so nullptr does not prove that a file is
// there.
const char* notAFileKind(const char* path) {
#ifdef _WIN32
    if (isFolder(path)) return "a folder";
    return nullptr;
#else
    struct stat st {};
    if (stat(path, &st) != 0) return nullptr;
    return kindOfMode(st.st_mode);
#endif
}

// Only Read leaves text in out, and only Refused leaves a reason in why; an empty file is Read
// with out empty.
ReadResult readFileSafely(const char* path, size_t limit, std::string& out, std::string& why) {
    out.clear();
    why.clear();
#ifdef _WIN32
    if (isFolder(path)) {
        why = "is a folder, not a file";
        return ReadResult::Refused;
    }
#endif
    const int fd = sys::openRead(path);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (error == ENOENT || error == ENOTDIR) return ReadResult::Missing;
        if (error == EACCES || error == EPERM) why = "cannot be read (permission denied)";
        else if (error == ENXIO) why = "is a socket, not a file";
        else why = std::string("cannot be read (") + std::strerror(error) + ")";
        return ReadResult::Refused;
    }
#ifdef _WIN32
    struct _stat64 st {};
    const int statted = _fstat64(fd, &st);
#else
    struct stat st {};
    const int statted = fstat(fd, &st);
#endif
    // The kind is taken from the open descriptor, so it describes the very object read below even
    // if the path is replaced meanwhile.
    const char* kind = statted != 0 ? "not a file" : kindOfMode(static_cast<unsigned>(st.st_mode));
    if (kind != nullptr) {
        sys::closeFile(fd);
        why = std::string("is ") + kind + ", not a file";
        return ReadResult::Refused;
    }
#ifndef _WIN32
    const int flags = fcntl(fd, F_GETFL);  // a regular file reads as usual from here on
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
    char buf[4096];
    for (;;) {
        const long got = sys::readSome(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            break;
        }
        if (got == 0) break;
        // Tested before appending, so out never grows past limit. A file of exactly limit bytes
        // passes: with limit 5000, 4096 and then 904 bytes are accepted, one more is refused.
        if (out.size() + static_cast<size_t>(got) > limit) {
            why = "is larger than " + std::to_string(limit) + " bytes";
            break;
        }
        out.append(buf, static_cast<size_t>(got));
    }
    sys::closeFile(fd);
    // A non-empty why marks a failed or oversized read; the part already gathered is dropped so
    // that no caller takes it for the whole file.
    if (!why.empty()) {
        out.clear();
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}

}  // namespace bd
