#include "game/player_files.h"

#include <cstdio>
#include <cstring>

#include "game/language.h"
#include "session/step.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/printable.h"
#include "world/safe_file.h"

namespace bd {

namespace {

constexpr char kResumeName[] = "resume.txt";
// A replay or resume file is a script with a few header lines.
constexpr size_t kPlayerFileLimit = kMaxScriptBytes + 4096;
// While a level is played, the resume file is brought up to date this often (in frames), so a
// game that is killed comes back close to where it was.
constexpr int32_t kResumeEveryFrames = 30;

bool resumeFor(const GameData& data, int32_t level) {
    // The flag has to be tested too, because a resume refused for its digest still sits parsed in
    // data.resume.
    return data.resumeLoaded && data.resume.level == level;
}

}  // namespace

namespace {

// Why `name` has no path in the per-user folder: no such folder, something else where its
// subfolder should be, or a path too long.
std::string noPathFor(const char* name) {
    char folder[kPathMax];
    getUserFolder(folder);
    if (folder[0] == '\0') return utf8Of(tr("there is no folder of the player's own to keep it in"));
    const char* slash = std::strrchr(name, '/');
    if (slash != nullptr) {
        const std::string sub = std::string(folder) + std::string(name, static_cast<size_t>(slash - name));
        if (const char* kind = notAFileKind(sub.c_str()))
            if (std::strcmp(kind, "a folder") != 0) return sub + " is " + kind + ", not a folder";
        if (pathExists(sub.c_str()) && !isFolder(sub.c_str())) return sub + " is a file, not a folder";
        if (!pathExists(sub.c_str())) return "the folder " + sub + " cannot be made";
    }
    return utf8Of(tr("its path is too long"));
}

}  // namespace

int writePlayerFile(const char* name, const std::string& text, std::string& error) {
    char path[kPathMax];
    if (!userFilePath(path, name)) {
        error = utf8Format(tr("cannot save %s: %s"), name, noPathFor(name).c_str());
        return 0;
    }
    WriteFailure failure;
    if (writeFileSafely(path, text.data(), text.size(), &failure)) return 1;
    error = utf8Format(tr("cannot save %s: %s"), path, writeFailureText(failure).c_str());
    return 0;
}

int readPlayerFile(const char* name, size_t limit, std::string& text, std::string& error, int* missing) {
    text.clear();
    if (missing != nullptr) *missing = 0;
    char path[kPathMax];
    if (!userFilePath(path, name)) {
        error = utf8Format(tr("cannot read %s: %s"), name, noPathFor(name).c_str());
        if (missing != nullptr) *missing = 1;  // nothing of the player's can be there
        return 0;
    }
    std::string why;
    switch (readFileSafely(path, limit, text, why)) {
        case ReadResult::Read: return 1;
        case ReadResult::Missing:
            error = std::string(path) + " is missing";
            if (missing != nullptr) *missing = 1;
            return 0;
        case ReadResult::Refused: break;
    }
    error = std::string(path) + " " + why;
    return 0;
}

void removePlayerFile(const char* name) {
    char path[kPathMax];
    // Only a file of ours goes; whatever else stands there stays.
    if (userFilePath(path, name) && notAFileKind(path) == nullptr) removeFile(path);
}

namespace {

// A write of the resume file or a replay: a failure is told once, until a write works again (the
// resume file is written every few seconds).
void wrote(GameData& data, int ok, const std::string& error) {
    if (ok) {
        data.playFileUnsaved = 0;
        return;
    }
    // Resume and replays share this flag, so one working write of either kind lets the next
    // failure be told again.
    if (!data.playFileUnsaved) tellPlayer(data, error.c_str());
    data.playFileUnsaved = 1;
}

}  // namespace

namespace {

// A resume file that cannot be used is kept beside, under another name, for whoever wants to
// look at it; the line says so only when it was.
std::string keptAside(const char* name) {
    char path[kPathMax];
    if (!userFilePath(path, name) || notAFileKind(path) != nullptr) return "";
    const std::string aside = std::string(path) + ".damaged";
    if (!replaceFile(path, aside.c_str())) return "";
    return utf8Format(tr(" (the file is kept as %s.damaged)"), name);
}

}  // namespace

void loadResume(GameData& data) {
    data.resumeLoaded = 0;
    std::string text, error;
    int missing = 0;
    if (!readPlayerFile(kResumeName, kPlayerFileLimit, text, error, &missing)) {
        if (missing) return;
        const bool regular = error.find(" is larger than ") != std::string::npos;
        const std::string aside = regular ? keptAside(kResumeName) : "";
        tellPlayer(data, (error + utf8Of(tr("; the level starts afresh")) + aside).c_str());
        return;
    }
    if (!parseResume(text, kResumeName, data.resume, error)) {
        const std::string aside = keptAside(kResumeName);
        tellPlayer(data, (error + utf8Of(tr("; the level starts afresh")) + aside).c_str());
        return;
    }
    if (data.resume.digest != levelDigest(data.loaded.levels.levels[data.resume.level])) {
        tellPlayer(data, utf8Format(tr("%s is for level %d of another level set; the level starts afresh"), kResumeName,
                                    static_cast<int>(data.resume.level))
                             .c_str());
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
    // Without an active history, and outside that one picture, the resume file stays as it is.
    if (historyActive(data.history)) {
        saveResume(game, data);
    } else if (game.phase == Picture && game.pictureIndex == 2) {
        removePlayerFile(kResumeName);  // every level done: nothing to come back to
    }
}

void saveResumeNowAndThen(const Game& game, GameData& data) {
    if (!data.saveProgressOn || !historyActive(data.history)) return;
    // The log's length stands for its content here: no new frames since the last save means
    // nothing to write.
    if (data.history.log.size() == data.resumeSavedFrames) return;
    // After a save at frame 100, the next can come at frame 130 at the earliest.
    if (game.loop.frameCount - data.resumeSavedAt < kResumeEveryFrames) return;
    saveResume(game, data);
}

int hasSavedResume(const GameData& data, int32_t level) { return resumeFor(data, level) ? 1 : 0; }

std::string replayName(int32_t level, bool best) {
    char name[40];
    // Level 7's best gives "replays/07-best.txt"; the slash makes writePlayerFile create the
    // folder.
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
        std::fprintf(stderr, "barrowdeep: %s\n", printable(error).c_str());
        return 0;
    }
    if (r.digest != levelDigest(data.loaded.levels.levels[level])) return 0;
    frames = r.time >= 0 ? r.time : scriptFrames(r.moves);
    keys = r.counted >= 0 ? r.counted : countKeys(r.moves);
    if (moves != nullptr) *moves = r.moves;
    return 1;
}

void saveReplays(const Game& game, GameData& data) {
    const History& h = data.history;
    if (!data.saveProgressOn || !historyActive(h)) return;
    removePlayerFile(kResumeName);  // nothing left in the middle now
    int32_t water = 0;
    const std::vector<ScriptMove> line = historyLine(h, game, water);
    // The result as the card and the list show it.
    const int64_t moves = historyAttemptMoves(h), time = historyClock(h);
    const uint64_t digest = levelDigest(data.loaded.levels.levels[h.level]);
    const std::string text = replayText(h.level, data.loaded.levelTitles[h.level], digest, water, line, moves, time);
    std::string error;
    int saved = writePlayerFile(replayName(h.level, false).c_str(), text, error);
    int64_t bestTime = 0, bestMoves = 0;
    if (!bestReplay(data, h.level, bestTime, bestMoves, nullptr) || betterResult(moves, time, bestMoves, bestTime)) {
        std::string bestError;
        const int best = writePlayerFile(replayName(h.level, true).c_str(), text, bestError);
        if (saved && !best) error = bestError;
        saved = saved && best;
    }
    // One line for the finish, however many of its files failed.
    wrote(data, saved, error);
    data.replayUnsaved = saved ? 0 : 1;
}

}  // namespace bd
