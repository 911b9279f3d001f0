/*
 * Answers simple questions about paths and opens, removes, replaces and creates files and folders,
 * with one version for Windows and one for POSIX. Apart from openFile and folderState, the
 * functions return 1 for yes or done and 0 otherwise. Replacing a file is shared by both systems
 * and goes through sys::renameOver.
 */
#include "world/file_io.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "world/file_calls.h"

namespace bd {

#ifdef _WIN32

namespace {

// Room for a path in UTF-16, with the terminator. Longer paths are refused, never cut short.
constexpr int kWidePathRoom = 1024;

// room counts UTF-16 units, terminator included. When the result does not fit, the conversion
// returns 0 instead of a shortened path, so no other file can be reached by mistake.
bool widen(const char* utf8, wchar_t* out, int room) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, room);
    return n > 0;
}

}  // namespace

// The mode has room for seven characters and its terminator.
std::FILE* openFile(const char* path, const char* mode) {
    wchar_t wpath[kWidePathRoom], wmode[8];
    if (!widen(path, wpath, kWidePathRoom) || !widen(mode, wmode, 8)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return _wfopen(wpath, wmode);
}

// A file that was already gone counts as removed.
int removeFile(const char* path) {
    wchar_t wpath[kWidePathRoom];
    if (!widen(path, wpath, kWidePathRoom)) return 0;
    return DeleteFileW(wpath) || GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;
}

int pathExists(const char* path) {
    wchar_t wpath[kWidePathRoom];
    return widen(path, wpath, kWidePathRoom) && GetFileAttributesW(wpath) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int isFolder(const char* path) {
    wchar_t wpath[kWidePathRoom];
    if (!widen(path, wpath, kWidePathRoom)) return 0;
    DWORD a = GetFileAttributesW(wpath);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}

FolderState folderState(const char* path) {
    wchar_t wpath[kWidePathRoom];
    if (!widen(path, wpath, kWidePathRoom)) return FolderState::Missing;
    DWORD a = GetFileAttributesW(wpath);
    if (a == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_ACCESS_DENIED ? FolderState::Unreachable : FolderState::Missing;
    return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderState::Folder : FolderState::NotAFolder;
}

int makeFolder(const char* path) {
    wchar_t wpath[kWidePathRoom];
    if (!widen(path, wpath, kWidePathRoom)) return 0;
    return CreateDirectoryW(wpath, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

#else

std::FILE* openFile(const char* path, const char* mode) { return std::fopen(path, mode); }

int removeFile(const char* path) { return std::remove(path) == 0 ? 1 : 0; }

// stat follows links, so a link whose target is gone counts as absent.
int pathExists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? 1 : 0;
}

int isFolder(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

FolderState folderState(const char* path) {
    struct stat st {};
    // EACCES means a folder on the way to path may not be searched, so whether path exists is
    // unknown. Other failures count as Missing.
    if (stat(path, &st) != 0) return errno == EACCES ? FolderState::Unreachable : FolderState::Missing;
    if (!S_ISDIR(st.st_mode)) return FolderState::NotAFolder;
    // Listing a folder needs read permission and opening files in it needs search permission. A
    // folder of mode 0600 therefore gives its ordinary owner Unreadable.
    return access(path, R_OK | X_OK) == 0 ? FolderState::Folder : FolderState::Unreadable;
}

// Only the last level is created, so the parent must exist already. A name already there counts as
// success, which lets callers repeat the call.
int makeFolder(const char* path) { return mkdir(path, 0700) == 0 || errno == EEXIST ? 1 : 0; }

#endif

// One place turns the systems' reasons into errno, for the messages that name them.
int replaceFile(const char* from, const char* to) { return sys::renameOver(from, to) == 0 ? 1 : 0; }

}  // namespace bd
