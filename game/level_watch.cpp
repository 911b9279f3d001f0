/*
 * Finds which sources of a level set were rewritten on disk and swaps their new contents into the
 * running game. The watch copies names and paths from the set once; changed() answers with indexes
 * into that order and reloadLevels looks them up in set.levels, so the set must not be reordered
 * in between. Where the inotify descriptor cannot be had, fd is -1 and changed() compares times
 * and sizes instead.
 */
#include "game/level_watch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "game/game.h"
#include "session/history.h"
#include "world/level_pack.h"
#include "world/printable.h"

namespace bd {

namespace {

constexpr uint32_t kPollMs = 1000;  // without inotify: the sources looked at once a second

// The default stands for a file that cannot be looked at: no real size is -1, so vanishing or
// coming back counts as a change.
struct Seen {
    int64_t time = 0;
    int64_t size = -1;
};

Seen seenOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Seen{};
    return Seen{static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size)};
}

}  // namespace

// The three vectors run parallel to set.levels.
struct LevelWatch::State {
    std::vector<std::string> names, paths;
    std::vector<Seen> seen;
    uint32_t lastPoll = 0;
    int fd = -1;
};

LevelWatch::LevelWatch(const LevelSet& set) : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (const LevelSetEntry& e : set.levels) {
        s.names.push_back(e.name);
        s.paths.push_back(e.path);
        s.seen.push_back(seenOf(e.path));
    }
#if defined(__linux__)
    s.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Waiting for the writer's close avoids reading a half-written source; the move covers editors
    // that rename a finished copy into place.
    if (s.fd >= 0 && inotify_add_watch(s.fd, set.folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        close(s.fd);
        s.fd = -1;
    }
#endif
}

LevelWatch::~LevelWatch() {
#if defined(__linux__)
    if (state_->fd >= 0) close(state_->fd);
#endif
}

bool LevelWatch::usesInotify() const { return state_->fd >= 0; }

std::vector<size_t> LevelWatch::changed(uint32_t nowMs) {
    State& s = *state_;
    // One flag per entry, so several saves between two calls give one index.
    std::vector<bool> hit(s.names.size(), false);
#if defined(__linux__)
    if (s.fd >= 0) {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(s.fd, buffer, sizeof buffer);
            // The descriptor does not block: an emptied queue ends the loop here.
            if (n <= 0) break;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                if (ev->len > 0)
                    for (size_t i = 0; i < s.names.size(); ++i)
                        if (s.names[i] == ev->name) hit[i] = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
    }
#endif
    // Unsigned subtraction survives the clock's wrap: from 4294967000 to 704 is 1000 ms, so the
    // poll is due.
    if (s.fd < 0 && nowMs - s.lastPoll >= kPollMs) {
        s.lastPoll = nowMs;
        for (size_t i = 0; i < s.paths.size(); ++i) {
            const Seen now = seenOf(s.paths[i]);
            if (now.time != s.seen[i].time || now.size != s.seen[i].size) hit[i] = true;
            s.seen[i] = now;
        }
    }
    std::vector<size_t> out;
    for (size_t i = 0; i < hit.size(); ++i)
        if (hit[i]) out.push_back(i);
    return out;
}

std::vector<std::string> reloadLevels(Game& game, GameData& data, LevelSet& set, LevelTexts& texts,
                                      const std::vector<size_t>& changed) {
    std::vector<std::string> told;
    for (size_t i : changed) {
        if (i >= set.levels.size()) continue;
        LevelSetEntry& e = set.levels[i];
        // The level's place in the game's table: the entries before it that load.
        int32_t level = 0;
        // With entry 1 of 0, 1, 2 not loaded, entry 2 is level 1.
        for (size_t k = 0; k < i; ++k) level += set.levels[k].loaded ? 1 : 0;
        // Parsed into a fresh map, so a failed read leaves e.map as it was.
        auto map = std::make_shared<TextMap>();
        std::string why;
        if (!readLevelSource(e.path, *map, why)) {
            if (why.compare(0, e.path.size(), e.path) == 0) why = e.name + why.substr(e.path.size());
            told.push_back(printable(why) + (e.loaded ? " (the last good version stays)" : ""));
            continue;
        }
        // An entry that did not load has no place in the table; giving it one now would shift the
        // levels after it.
        if (!e.loaded || level >= kLevelCount) {
            told.push_back(e.name + " loads now: it joins the set at the next start");
            continue;
        }
        e.map = map;
        data.loaded.levels.levels[level] = map->level;
        std::snprintf(texts.title[level], kLevelTitleMax, "%s", printable(map->title).c_str());
        std::snprintf(texts.note[level], kLevelNoteMax, "%s", printable(map->note).c_str());
        data.loaded.levelTitles[level] = texts.title[level];
        told.push_back(e.name + " reloaded");
        // The level in play starts again as it now is, with a history of its own.
        if (game.phase == Playing && game.progress.level == level) {
            historyEnd(data.history);
            // One back, so that the requested advance arrives at this same level; for level 0 this
            // is -1 meanwhile.
            game.progress.level = level - 1;
            game.progress.advanceRequest = 1;
        }
    }
    return told;
}

}  // namespace bd
