#include "platform/desktop/folder_watch.h"

#include <filesystem>
#include <system_error>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace bd::shell {

FolderWatch::~FolderWatch() {
#if defined(__linux__)
    if (fd_ >= 0) ::close(fd_);
#endif
}

int FolderWatch::open(const std::string& folder, bool polling) {
    folder_ = folder;
    open_ = true;
#if defined(__linux__)
    if (!polling) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // A source is whole once it is closed after writing or moved into place (the safe way
        // of writing a file); a file gone or new changes the set too.
        const uint32_t what = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), what) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
#else
    (void)polling;
#endif
    seen_ = look();
    return 1;
}

int FolderWatch::changed(uint32_t nowMs) {
    if (!open_) return 0;
#if defined(__linux__)
    if (fd_ >= 0) {
        alignas(inotify_event) char events[4096];
        int any = 0;
        while (::read(fd_, events, sizeof events) > 0) any = 1;
        return any;
    }
#endif
    if (nowMs - lookedAt_ < kFolderLookMs) return 0;
    lookedAt_ = nowMs;
    const uint64_t now = look();
    if (now == seen_) return 0;
    seen_ = now;
    return 1;
}

uint64_t FolderWatch::look() const {
    namespace fs = std::filesystem;
    // Each file's name, size and time as one digest; their sum does not hang on the order the
    // folder lists them in.
    uint64_t sum = 0;
    std::error_code ec;
    size_t files = 0;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end && files < 4096; it.increment(ec), ++files) {
        uint64_t h = 14695981039346656037ull;
        auto mix = [&h](uint64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i, v >>= 8) {
                h ^= v & 0xff;
                h *= 1099511628211ull;
            }
        };
        for (char c : it->path().filename().string()) mix(static_cast<unsigned char>(c), 1);
        std::error_code e2;
        mix(it->is_regular_file(e2) ? static_cast<uint64_t>(it->file_size(e2)) : 0, 8);
        mix(static_cast<uint64_t>(it->last_write_time(e2).time_since_epoch().count()), 8);
        sum += h;
    }
    return sum + files;
}

}  // namespace bd::shell
