#include "platform/sdl/single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace bd::shell {

namespace {

constexpr char kRaiseMessage[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";
constexpr int kReadTimeoutMs = 500;     // for the running copy, reading a request
constexpr int kAnswerTimeoutMs = 2000;  // for a later start, waiting for the answer

struct SingleCopy {
    int lockFd = -1;
    int listenFd = -1;
    char socketPath[sizeof(sockaddr_un::sun_path)] = {};
    std::thread listener;
    std::mutex connectionLock;  // guards `connection`: release never shuts down a closed one
    int connection = -1;        // the connection being read, shut down by release
    bool stopping = false;      // release has begun: connections still queued are not read
    void (*onRaise)(void*) = nullptr;
    void* user = nullptr;
};

SingleCopy copy;
char problem[256];  // why the check could not be made

// The folder for the lock and the socket, made private to the user when it is ours to make.
bool findFolder(char* out, size_t room) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
        return std::snprintf(out, room, "%s", runtime) < static_cast<int>(room);
    }
    if (std::snprintf(out, room, "/tmp/barrowdeep-%u", static_cast<unsigned>(getuid())) >= static_cast<int>(room))
        return false;
    if (mkdir(out, 0700) != 0 && errno != EEXIST) {
        std::snprintf(problem, sizeof problem, "cannot make %s (%s)", out, std::strerror(errno));
        return false;
    }
    // Someone else's folder of that name is no place for our lock.
    if (lstat(out, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        std::snprintf(problem, sizeof problem, "%s %s", out,
                      lstat(out, &st) == 0 && !S_ISDIR(st.st_mode) ? "is not a folder"
                      : st.st_uid != getuid()                     ? "belongs to another user"
                                                                  : "cannot be looked at");
        return false;
    }
    return true;
}

bool socketAddress(const char* folder, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    return std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/barrowdeep.sock", folder) <
           static_cast<int>(sizeof addr.sun_path);
}

void setTimeouts(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void listen() {
    for (;;) {
        int conn = accept4(copy.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // the socket was shut down: the game is ending
        }
        setTimeouts(conn, kReadTimeoutMs);
        {
            std::lock_guard<std::mutex> guard(copy.connectionLock);
            if (copy.stopping) {
                close(conn);
                return;
            }
            copy.connection = conn;
        }
        char buf[16];
        ssize_t n = read(conn, buf, sizeof buf);
        if (n == static_cast<ssize_t>(sizeof kRaiseMessage - 1) &&
            std::memcmp(buf, kRaiseMessage, sizeof kRaiseMessage - 1) == 0 && copy.onRaise != nullptr) {
            copy.onRaise(copy.user);
            ssize_t put = send(conn, kRaisedAnswer, sizeof kRaisedAnswer - 1, MSG_NOSIGNAL);
            (void)put;  // a start that has given up waiting is no matter
        }
        std::lock_guard<std::mutex> guard(copy.connectionLock);
        copy.connection = -1;
        close(conn);
    }
}

// Tells the running copy to come to the front; true once it has answered. It may have taken the
// lock a moment ago and not be listening yet, so a refused connection is tried again for a while.
bool askToRaise(const sockaddr_un& addr) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            // A copy whose listener is stuck still accepts the connection (the system queues it),
            // so only its answer tells that it came to the front.
            setTimeouts(fd, kAnswerTimeoutMs);
            bool answered = false;
            if (send(fd, kRaiseMessage, sizeof kRaiseMessage - 1, MSG_NOSIGNAL) ==
                static_cast<ssize_t>(sizeof kRaiseMessage - 1)) {
                char buf[16];
                ssize_t n = read(fd, buf, sizeof buf);
                answered = n == static_cast<ssize_t>(sizeof kRaisedAnswer - 1) &&
                           std::memcmp(buf, kRaisedAnswer, sizeof kRaisedAnswer - 1) == 0;
            }
            close(fd);
            return answered;
        }
        close(fd);
        usleep(50 * 1000);
    }
    return false;
}

}  // namespace

CopyCheck claimSingleCopy(void (*onRaise)(void* user), void* user) {
    char folder[sizeof(sockaddr_un::sun_path)];
    sockaddr_un addr{};
    problem[0] = '\0';
    if (!findFolder(folder, sizeof folder)) return CopyCheck::Unknown;
    if (!socketAddress(folder, addr)) {
        std::snprintf(problem, sizeof problem, "the path of the game's socket in %s is too long", folder);
        return CopyCheck::Unknown;
    }

    char lockPath[sizeof folder + 32];
    std::snprintf(lockPath, sizeof lockPath, "%s/barrowdeep.lock", folder);
    int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::snprintf(problem, sizeof problem, "cannot open %s (%s)", lockPath, std::strerror(errno));
        return CopyCheck::Unknown;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) {
            std::snprintf(problem, sizeof problem, "cannot lock %s (%s)", lockPath, std::strerror(error));
            return CopyCheck::Unknown;
        }
        return askToRaise(addr) ? CopyCheck::Raised : CopyCheck::NoAnswer;
    }
    copy.lockFd = fd;
    copy.stopping = false;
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

const char* singleCopyProblem() { return problem; }

void releaseSingleCopy() {
    if (copy.listenFd >= 0) {
        shutdown(copy.listenFd, SHUT_RDWR);  // wakes the listener's accept
        // and a read in progress on a connection that sends nothing
        {
            std::lock_guard<std::mutex> guard(copy.connectionLock);
            copy.stopping = true;
            if (copy.connection >= 0) shutdown(copy.connection, SHUT_RDWR);
        }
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
