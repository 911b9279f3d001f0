/*
 * Rereads a folder of levels while the game runs and keeps the game playable whatever the files
 * hold. rereadLevelSet builds a fresh set, fills its gaps with the last good versions from the old
 * one, and compares the two for messages and for a verdict. reloadOwnSet acts on that verdict: it
 * refills the level table and texts, then finds the level in play by its file name and restarts it
 * if it moved or its map changed. Old names and digests must be taken before the set and table are
 * overwritten.
 */
#include "game/level_reload.h"

#include <algorithm>
#include <cstring>

#include "game/hints.h"
#include "session/history.h"
#include "session/records.h"

namespace bd {

namespace {

// Added only to what is said, never stored in an entry's reason, so it can't pile up over rereads.
const char* const kKept = " (the last version that loaded plays on)";

const LevelSetEntry* byName(const LevelSet& set, const std::string& name) {
    for (const LevelSetEntry& e : set.levels)
        if (e.name == name) return &e;
    return nullptr;
}

bool sameLevel(const LevelSetEntry& a, const LevelSetEntry& b) {
    if (a.loaded != b.loaded) return false;
    if (!a.loaded) return true;
    // An entry carried over shares its map with the old one, so it is the same without a digest.
    if (a.map == b.map) return true;
    return levelDigest(a.map->level) == levelDigest(b.map->level) && std::strcmp(a.map->title, b.map->title) == 0 &&
           std::strcmp(a.map->note, b.map->note) == 0 && a.hasSolution == b.hasSolution && a.solution == b.solution;
}

// The name of the n-th level that loads ("" when there is none).
std::string nameOfLevel(const LevelSet& set, int32_t n) {
    int32_t k = 0;
    for (const LevelSetEntry& e : set.levels) {
        if (!e.loaded) continue;
        if (k++ == n) return e.name;
    }
    return {};
}

// Counts as the level table does, loaded entries only: with a, b and c where b failed, c is number
// 1. -1 when the name is not loaded.
int32_t numberOf(const LevelSet& set, const std::string& name) {
    int32_t k = 0;
    for (const LevelSetEntry& e : set.levels) {
        if (!e.loaded) continue;
        if (e.name == name) return k;
        ++k;
    }
    return -1;
}

}  // namespace

int rereadLevelSet(LevelSet& set, std::vector<std::string>& said) {
    LevelSet fresh;
    std::string why;
    if (!readLevelSet(set.folder.c_str(), fresh, why)) {
        said.push_back(why + kKept);
        return 0;
    }
    fresh.digest = set.digest;  // the player's files stay where they are
    // A source that stopped loading keeps its last good version; one that is gone likewise.
    for (LevelSetEntry& e : fresh.levels) {
        const LevelSetEntry* old = byName(set, e.name);
        if (e.loaded || old == nullptr || !old->loaded) continue;
        const std::string reason = e.reason;
        // Takes the old map and solution but keeps the new reason. Loaded with a reason therefore
        // means an older version is playing.
        e = *old;
        e.reason = reason;
    }
    for (const LevelSetEntry& old : set.levels) {
        // A level kept this way is found again at the next reread and gets the same reason, so its
        // loss is told once.
        if (!old.loaded || byName(fresh, old.name) != nullptr) continue;
        LevelSetEntry kept = old;
        kept.reason = old.name + ": no longer in the folder";
        fresh.levels.push_back(std::move(kept));
    }
    // Levels carried over were added at the end, and a level's number follows from this order.
    std::sort(fresh.levels.begin(), fresh.levels.end(),
              [](const LevelSetEntry& a, const LevelSetEntry& b) { return a.name < b.name; });
    // A set plays at most as many levels as the game's table holds.
    int32_t playable = 0;
    // Counted again because the carried levels come on top of those just read. With a full table
    // and one level kept, the last by name loses its place.
    for (LevelSetEntry& e : fresh.levels) {
        if (!e.loaded || ++playable <= kLevelCount) continue;
        e.loaded = 0;
        e.map.reset();
        e.reason = e.name + ": beyond the " + std::to_string(kLevelCount) + " levels a set holds";
    }
    // `changed` means the game must take new data; `told` means only the list or a reason differs.
    // A new file that fails to load sets `told` alone.
    bool changed = false, told = fresh.levels.size() != set.levels.size();
    for (const LevelSetEntry& e : fresh.levels) {
        const LevelSetEntry* old = byName(set, e.name);
        const bool same = old != nullptr && sameLevel(*old, e);
        changed = changed || (!same && (e.loaded || (old != nullptr && old->loaded)));
        told = told || old == nullptr || old->reason != e.reason;
        const std::string reason = e.reason.empty() ? std::string() : e.reason + (e.loaded ? kKept : "");
        const std::string oldReason =
            old == nullptr || old->reason.empty() ? std::string() : old->reason + (old->loaded ? kKept : "");
        if (reason != oldReason && !reason.empty())
            said.push_back(reason);
        else if (e.loaded && (!same || reason != oldReason))
            said.push_back(e.name + ": reloaded");
    }
    // Reasons alone are stored too, or the next reread would say them again; the result stays 0
    // then.
    if (changed || told) set = std::move(fresh);
    return changed ? 1 : 0;
}

// Skips and stops as levelSetTable does, so an index here means the same level as in the table.
void levelSetTexts(const LevelSet& set, LevelTexts& texts, LoadedData& loaded) {
    auto shown = [](char* out, size_t room, const char* text) {
        size_t n = 0;
        for (; text[n] != '\0' && n + 1 < room; ++n) out[n] = text[n] >= 0x20 && text[n] < 0x7f ? text[n] : '?';
        out[n] = '\0';
    };
    int32_t level = 0;
    for (const LevelSetEntry& e : set.levels) {
        if (!e.loaded || level >= kLevelCount) continue;
        shown(texts.title[level], kLevelTitleMax, e.map->title);
        shown(texts.note[level], kLevelNoteMax, e.map->note);
        loaded.levelTitles[level] = texts.title[level];
        ++level;
    }
    // Numbers without a level are emptied, or titles from an earlier load would stay.
    for (; level < kLevelCount; ++level) {
        texts.title[level][0] = texts.note[level][0] = '\0';
        loaded.levelTitles[level].clear();
    }
}

int reloadOwnSet(Game& game, GameData& data, LevelSet& set, LevelTexts* texts) {
    Progress& p = game.progress;
    // The range check also guards the table lookup for `before`.
    const bool playing = game.phase == Playing && p.level >= 0 && p.level < data.loaded.levelCount;
    const std::string inPlay = playing ? nameOfLevel(set, p.level) : std::string();
    uint64_t before = playing ? levelDigest(data.loaded.levels.levels[p.level]) : 0;
    std::vector<std::string> said;
    const int changed = rereadLevelSet(set, said);
    for (const std::string& line : said) tellPlayer(data, line.c_str());
    if (!changed) return 0;
    data.loaded.levelCount = levelSetTable(set, data.loaded.levels);
    // Stands in when the caller wants no texts, since levelTitles must be filled either way.
    LevelTexts own{};
    levelSetTexts(set, texts != nullptr ? *texts : own, data.loaded);
    if (data.hints != nullptr) data.hints->knownLevel = -1;  // the known ways again, from the new sources
    if (!playing) return 1;
    const int32_t now = numberOf(set, inPlay);
    // `now` may be -1 here, but p.level is not negative while playing, so the first test fails
    // before the table is indexed. A new title or note alone does not restart the level.
    if (now == p.level && levelDigest(data.loaded.levels.levels[now]) == before) return 1;
    // The level in play changed or moved: it starts afresh, as a level of its own.
    p.level = now >= 0 ? now : std::min(p.level, data.loaded.levelCount - 1);
    // A waiting advance is dropped so that it does not carry over into the restart.
    p.advanceRequest = 0;
    p.restartRequest = 1;
    data.watch.on = 0;
    data.resumeLoaded = 0;
    historyEnd(data.history);
    return 1;
}

}  // namespace bd
