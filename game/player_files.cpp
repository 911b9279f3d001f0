#include "game/player_files.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "session/step.h"
#include "world/datafolder.h"

namespace bd {

namespace {

constexpr char kResumeName[] = "resume.txt";
// A replay or resume file is a script with a few header lines.
constexpr size_t kPlayerFileLimit = kMaxScriptBytes + 4096;
// While a level is played, the resume file is brought up to date this often (in frames), so a
// game that is killed comes back close to where it was.
constexpr int32_t kResumeEveryFrames = 30;

// Flushes the file's bytes to the disk itself, not just to the system.
int syncFile(FILE* f) {
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

void makeFolder(const char* path) {
#ifdef _WIN32
    _mkdir(path);
#else
    mkdir(path, 0700);
#endif
}

// The folders of `path` below the per-user folder, made where missing.
void makeParents(const char* path, size_t userLen) {
    char buf[kPathMax];
    const size_t n = std::strlen(path);
    if (n >= sizeof buf) return;
    std::memcpy(buf, path, n + 1);
    for (size_t i = userLen; i < n; ++i) {
        if (buf[i] != '/') continue;
        buf[i] = '\0';
        makeFolder(buf);
        buf[i] = '/';
    }
}

bool resumeFor(const GameData& data, int32_t level) {
    return data.resumeLoaded && data.resume.level == level;
}

}  // namespace

int writePlayerFile(const char* name, const std::string& text, std::string& error) {
    char path[kPathMax], folder[kPathMax], temp[kPathMax];
    getUserFolder(folder);
    if (folder[0] == '\0' || !userFilePath(path, name)) {
        error = std::string("no per-user folder to write ") + name + " in";
        return 0;
    }
    if (std::snprintf(temp, sizeof temp, "%s.new", path) >= static_cast<int>(sizeof temp)) {
        error = std::string("the path of ") + name + " is too long";
        return 0;
    }
    makeParents(path, std::strlen(folder));
    FILE* f = std::fopen(temp, "wb");
    if (f == nullptr) {
        error = std::string("cannot create ") + temp;
        return 0;
    }
    const size_t put = std::fwrite(text.data(), 1, text.size(), f);
    const bool written = put == text.size() && std::fflush(f) == 0 && syncFile(f);
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(temp);
        error = std::string("cannot write ") + temp;
        return 0;
    }
#ifdef _WIN32
    std::remove(path);  // rename does not replace a file there
#endif
    if (std::rename(temp, path) != 0) {
        std::remove(temp);
        error = std::string("cannot rename ") + temp + " to " + name;
        return 0;
    }
    return 1;
}

int readPlayerFile(const char* name, size_t limit, std::string& text, std::string& error) {
    text.clear();
    char path[kPathMax];
    if (!userFilePath(path, name)) {
        error = std::string("no per-user folder to read ") + name + " from";
        return 0;
    }
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        error = std::string("cannot open ") + path;
        return 0;
    }
    char buf[4096];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (text.size() + got > limit) {
            tooLarge = true;
            break;
        }
        text.append(buf, got);
    }
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || bad) {
        error = std::string(path) + (tooLarge ? " is larger than a player's file can be" : " cannot be read");
        text.clear();
        return 0;
    }
    return 1;
}

void removePlayerFile(const char* name) {
    char path[kPathMax];
    if (userFilePath(path, name)) std::remove(path);
}

namespace {

// A write of the resume file or a replay: a failure is told once, until a write works again (the
// resume file is written every few seconds).
void wrote(GameData& data, int ok, const std::string& error) {
    if (ok) {
        data.playFileUnsaved = 0;
        return;
    }
    if (!data.playFileUnsaved) tellPlayer(data, error.c_str());
    data.playFileUnsaved = 1;
}

}  // namespace

void loadResume(GameData& data) {
    data.resumeLoaded = 0;
    std::string text, error;
    if (!readPlayerFile(kResumeName, kPlayerFileLimit, text, error)) {
        if (error.find("cannot open") == std::string::npos)
            tellPlayer(data, ("saved game set aside: " + error + "; the level starts afresh").c_str());
        return;
    }
    if (!parseResume(text, kResumeName, data.resume, error)) {
        tellPlayer(data, ("saved game set aside: " + error + "; the level starts afresh").c_str());
        return;
    }
    if (data.resume.digest != levelDigest(data.loaded.levels.levels[data.resume.level])) {
        char line[128];
        std::snprintf(line, sizeof line, "%s is for level %d of another level set; the level starts afresh",
                      kResumeName, static_cast<int>(data.resume.level));
        tellPlayer(data, line);
        return;
    }
    data.resumeLoaded = 1;
}

void saveResume(const Game& game, GameData& data) {
    const History& h = data.history;
    if (!data.saveProgressOn || !historyActive(h)) return;
    if (h.log.size() > static_cast<size_t>(kMaxScriptFrames)) return;  // too long to come back to
    if (levelFinished(game)) return;  // the next level starts at the next frame
    ResumeRecord r;
    r.level = h.level;
    r.digest = levelDigest(data.loaded.levels.levels[h.level]);
    r.water = h.startWater;
    r.submerged = h.startSubmerged;
    for (ScriptMove m : h.log) {
        if (!r.inputs.empty() && r.inputs.back().move == m && r.inputs.back().count < kMaxScriptCount)
            ++r.inputs.back().count;
        else
            r.inputs.push_back(ScriptRun{m, 1});
    }
    std::string error;
    wrote(data, writePlayerFile(kResumeName, resumeText(r), error), error);
    data.resumeSavedAt = game.loop.frameCount;
    data.resumeSavedFrames = h.log.size();
}

void saveResumeAtQuit(const Game& game, GameData& data) {
    if (!data.saveProgressOn) return;
    if (historyActive(data.history)) {
        saveResume(game, data);
    } else if (game.phase == Picture && game.pictureIndex == 2) {
        removePlayerFile(kResumeName);  // every level done: nothing to come back to
    }
}

void saveResumeNowAndThen(const Game& game, GameData& data) {
    if (!data.saveProgressOn || !historyActive(data.history)) return;
    if (data.history.log.size() == data.resumeSavedFrames) return;
    if (game.loop.frameCount - data.resumeSavedAt < kResumeEveryFrames) return;
    saveResume(game, data);
}

int hasSavedResume(const GameData& data, int32_t level) { return resumeFor(data, level) ? 1 : 0; }

std::string replayName(int32_t level, bool best) {
    char name[40];
    std::snprintf(name, sizeof name, "replays/%02d-%s.txt", level, best ? "best" : "latest");
    return name;
}

int bestReplay(const GameData& data, int32_t level, int64_t& frames, int64_t& keys, std::vector<ScriptRun>* moves) {
    if (level < 0 || level >= kLevelCount) return 0;
    std::string text, error;
    const std::string name = replayName(level, true);
    if (!readPlayerFile(name.c_str(), kPlayerFileLimit, text, error)) return 0;
    ReplayRecord r;
    if (!parseReplay(text, name, r, error)) {
        std::fprintf(stderr, "barrowdeep: %s\n", error.c_str());
        return 0;
    }
    if (r.digest != levelDigest(data.loaded.levels.levels[level])) return 0;
    frames = scriptFrames(r.moves);
    keys = countKeys(r.moves);
    if (moves != nullptr) *moves = r.moves;
    return 1;
}

void saveReplays(const Game& game, GameData& data) {
    const History& h = data.history;
    if (!data.saveProgressOn || !historyActive(h)) return;
    removePlayerFile(kResumeName);  // nothing left in the middle now
    int32_t water = 0;
    const std::vector<ScriptMove> line = historyLine(h, game, water);
    int64_t keys = 0;
    for (ScriptMove m : line) keys += isDirection(m) ? 1 : 0;
    const uint64_t digest = levelDigest(data.loaded.levels.levels[h.level]);
    const std::string text = replayText(h.level, data.loaded.levelTitles[h.level], digest, water, line);
    std::string error;
    wrote(data, writePlayerFile(replayName(h.level, false).c_str(), text, error), error);
    int64_t bestFrames = 0, bestKeys = 0;
    if (!bestReplay(data, h.level, bestFrames, bestKeys, nullptr) ||
        betterReplay(static_cast<int64_t>(line.size()), keys, bestFrames, bestKeys)) {
        wrote(data, writePlayerFile(replayName(h.level, true).c_str(), text, error), error);
    }
}

}  // namespace bd
