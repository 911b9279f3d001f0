#include "platform/sdl/single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bd::shell {

namespace {

constexpr char kRaiseMessage[] = "raise\n";

struct SingleCopy {
    int lockFd = -1;
    int listenFd = -1;
    char socketPath[sizeof(sockaddr_un::sun_path)] = {};
    std::thread listener;
    void (*onRaise)(void*) = nullptr;
    void* user = nullptr;
};

SingleCopy copy;

// The folder for the lock and the socket, made private to the user when it is ours to make.
bool findFolder(char* out, size_t room) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        return std::snprintf(out, room, "%s", runtime) < static_cast<int>(room);
    }
    if (std::snprintf(out, room, "/tmp/barrowdeep-%u", static_cast<unsigned>(getuid())) >= static_cast<int>(room))
        return false;
    if (mkdir(out, 0700) != 0 && errno != EEXIST) return false;
    // Someone else's folder of that name is no place for our lock.
    if (lstat(out, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    return true;
}

bool socketAddress(const char* folder, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    return std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/barrowdeep.sock", folder) <
           static_cast<int>(sizeof addr.sun_path);
}

void listen() {
    for (;;) {
        int conn = accept4(copy.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // the socket was shut down: the game is ending
        }
        char buf[16];
        ssize_t n = read(conn, buf, sizeof buf);
        close(conn);
        if (n == static_cast<ssize_t>(sizeof kRaiseMessage - 1) &&
            std::memcmp(buf, kRaiseMessage, sizeof kRaiseMessage - 1) == 0 && copy.onRaise != nullptr) {
            copy.onRaise(copy.user);
        }
    }
}

// Tells the running copy to come to the front. It may have taken the lock a moment ago and not
// be listening yet, so a refused connection is tried again for a while.
void askToRaise(const sockaddr_un& addr) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            ssize_t n = write(fd, kRaiseMessage, sizeof kRaiseMessage - 1);
            (void)n;
            close(fd);
            return;
        }
        close(fd);
        usleep(50 * 1000);
    }
}

}  // namespace

CopyCheck claimSingleCopy(void (*onRaise)(void* user), void* user) {
    char folder[sizeof(sockaddr_un::sun_path)];
    sockaddr_un addr{};
    if (!findFolder(folder, sizeof folder) || !socketAddress(folder, addr)) return CopyCheck::Unknown;

    char lockPath[sizeof folder + 32];
    std::snprintf(lockPath, sizeof lockPath, "%s/barrowdeep.lock", folder);
    int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return CopyCheck::Unknown;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        if (errno != EWOULDBLOCK) return CopyCheck::Unknown;
        askToRaise(addr);
        return CopyCheck::Raised;
    }
    copy.lockFd = fd;
    copy.onRaise = onRaise;
    copy.user = user;

    // The lock is ours, so a socket file left by a copy that died is stale.
    unlink(addr.sun_path);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(s, 4) == 0) {
        copy.listenFd = s;
        std::memcpy(copy.socketPath, addr.sun_path, sizeof copy.socketPath);
        copy.listener = std::thread(listen);
    } else if (s >= 0) {
        close(s);  // still the only copy; a later start just cannot raise this one
    }
    return CopyCheck::First;
}

void releaseSingleCopy() {
    if (copy.listenFd >= 0) {
        shutdown(copy.listenFd, SHUT_RDWR);  // wakes the listener's accept
        if (copy.listener.joinable()) copy.listener.join();
        close(copy.listenFd);
        copy.listenFd = -1;
        unlink(copy.socketPath);
    }
    if (copy.lockFd >= 0) {
        close(copy.lockFd);
        copy.lockFd = -1;
    }
}

}  // namespace bd::shell
