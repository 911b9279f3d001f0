// Notices that something in a folder changed: inotify on Linux, elsewhere (or where inotify
// cannot be had) a cheap look at the names, sizes and times of the folder's files every half
// second. Never blocks.
#pragma once

#include <cstdint>
#include <string>

namespace bd::shell {

class FolderWatch {
public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    // Starts watching `folder`; `polling` takes the look-every-half-second way even where
    // inotify is there. 1 when watching.
    int open(const std::string& folder, bool polling = false);
    // 1 when something in the folder changed since the last call that said so (`nowMs` is the
    // platform's clock, for the polling).
    int changed(uint32_t nowMs);
    bool polling() const { return fd_ < 0; }

private:
    uint64_t look() const;  // a digest of the folder's names, sizes and times
    std::string folder_;
    int fd_ = -1;
    uint64_t seen_ = 0;
    uint32_t lookedAt_ = 0;
    bool open_ = false;
};

inline constexpr uint32_t kFolderLookMs = 500;

}  // namespace bd::shell
