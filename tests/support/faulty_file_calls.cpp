// The safe writer's system calls for the fault-injection tests; linked into a test program,
// these take the place of world/file_calls.cpp.
#include "tests/support/faulty_file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "world/file_calls.h"

namespace bd::test::faults {

namespace {

int counts[kCallKinds];
int armedCall = -1;
int armedAt = 0;
int armedError = 0;
bool happened = false;

// 1 when this call is the one to fail (errno set, unless a short write is asked for).
bool strikes(int call, bool* shortWrite = nullptr, bool* noProgress = nullptr) {
    ++counts[call];
    if (call != armedCall || counts[call] != armedAt) return false;
    happened = true;
    if (armedError == 0 && shortWrite != nullptr) {
        *shortWrite = true;
        return false;
    }
    if (armedError == -1 && noProgress != nullptr) {
        *noProgress = true;
        return false;
    }
    errno = armedError != 0 ? armedError : EIO;
    return true;
}

}  // namespace

void failNth(int call, int n, int error) {
    armedCall = call;
    armedAt = n;
    armedError = error;
    happened = false;
}

void reset() {
    for (int& c : counts) c = 0;
    armedCall = -1;
    armedAt = 0;
    happened = false;
}

int callsMade(int call) { return counts[call]; }
bool faultHappened() { return happened; }

}  // namespace bd::test::faults

namespace bd::sys {

using namespace bd::test::faults;

int openNew(const char* path) {
    if (strikes(Open)) return -1;
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
}

int openRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }

long writeSome(int fd, const void* data, size_t size) {
    bool shortWrite = false, noProgress = false;
    if (strikes(Write, &shortWrite, &noProgress)) return -1;
    if (noProgress) return 0;
    if (shortWrite && size > 1) size /= 2;
    return static_cast<long>(write(fd, data, size));
}

long readSome(int fd, void* data, size_t size) { return static_cast<long>(read(fd, data, size)); }

int syncFile(int fd) {
    if (strikes(Sync)) return -1;
    return fsync(fd);
}

int closeFile(int fd) {
    if (strikes(Close)) {
        const int error = errno;
        close(fd);  // as the system does: the descriptor is gone even when close fails
        errno = error;
        return -1;
    }
    return close(fd);
}

int renameOver(const char* from, const char* to) {
    if (strikes(Rename)) return -1;
    return std::rename(from, to);
}

int syncFolder(const char* path) {
    if (strikes(FolderSync)) return -1;
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int synced = fsync(fd);
    close(fd);
    return synced;
}

}  // namespace bd::sys
