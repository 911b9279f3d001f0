/*
 * Opens files for reading while refusing what is not a regular file, and turns errno values into
 * words for messages. Outside Windows, openDataFile opens first and then asks the descriptor what
 * it got, so the answer concerns the very file that will be read. probeDataFile goes through the
 * same steps, so both give the same FileProblem for the same path.
 */
#include "world/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "world/file_io.h"

namespace bd {

namespace {

FileProblem problemOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return FileProblem::Missing;
        case EACCES:
        case EPERM: return FileProblem::PermissionDenied;
        case EISDIR: return FileProblem::Folder;
        // ENXIO is what opening a socket gives on Linux, so it is told apart from an ordinary read
        // failure.
        case ENXIO:
        case ENODEV: return FileProblem::NotAFile;
        default: return FileProblem::Unreadable;
    }
}

std::FILE* fail(FileProblem* out, FileProblem why) {
    if (out != nullptr) *out = why;
    return nullptr;
}

}  // namespace

std::FILE* openDataFile(const char* path, FileProblem* problem) {
    // Reset first, so a variable left over from an earlier call reads None after success.
    if (problem != nullptr) *problem = FileProblem::None;
    if (path == nullptr || path[0] == '\0') return fail(problem, FileProblem::Missing);
#if defined(_WIN32)
    // The folder test comes before the open here, as this branch has no descriptor check
    // afterwards.
    if (isFolder(path)) return fail(problem, FileProblem::Folder);
    std::FILE* f = openFile(path, "rb");  // by its UTF-8 name, through the wide calls
    if (f == nullptr) return fail(problem, problemOf(errno));
    return f;
#else
    // Without O_NONBLOCK the open of a FIFO waits for a writer that never comes.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(problem, problemOf(errno));
    struct stat st {};
    // open() accepts a folder for reading, so folders are recognised here and not through EISDIR.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        FileProblem why = S_ISDIR(st.st_mode) ? FileProblem::Folder : FileProblem::NotAFile;
        close(fd);
        return fail(problem, why);
    }
    // A regular file reads as usual from here on.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        // close() may change errno, so the reason is saved first.
        int error = errno;
        close(fd);
        return fail(problem, problemOf(error));
    }
    // The stream now owns the descriptor; the caller's fclose closes both.
    return f;
#endif
}

FileProblem probeDataFile(const char* path) {
    FileProblem problem = FileProblem::None;
    if (std::FILE* f = openDataFile(path, &problem)) std::fclose(f);
    return problem;
}

const char* fileProblemText(FileProblem problem) {
    switch (problem) {
        case FileProblem::None: return "";
        case FileProblem::Missing: return "is missing";
        case FileProblem::PermissionDenied: return "cannot be read (permission denied)";
        case FileProblem::Folder: return "is a folder, not a file";
        case FileProblem::NotAFile: return "is not a regular file (a FIFO or a device)";
        case FileProblem::Unreadable: return "cannot be read";
    }
    return "cannot be read";
}

const char* writeErrorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "the disk is read-only";
        case ENOSPC: return "the disk is full";
#if defined(EDQUOT)
        // EDQUOT is not defined on every platform, hence the guard.
        case EDQUOT: return "the disk quota is used up";
#endif
        case EISDIR: return "a folder stands in its place";
        case ENOENT: return "its folder is missing";
        case ENOTDIR: return "a file stands where its folder should be";
        case ELOOP: return "a link stands in its place";
        case ENAMETOOLONG: return "its path is too long";
        case EIO: return "the disk reports an input/output error";
        default: return std::strerror(error);
    }
}

}  // namespace bd
