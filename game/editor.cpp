/*
 * Runs the single editing session: opening a level, saving it, trying it out and turning it into
 * or out of a share code. The session lives in `run`, made at first use, and its actions leave
 * their outcome in r.line for the player. A verdict is used only when its revision equals the
 * edit's, since the solver may still be at an older state. playEditedLevel puts the edited level
 * in place of the game's own set and backToEditing restores it, so the two must be paired.
 */
#include "game/editor.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <cstring>

#include "game/game.h"
#include "game/language.h"
#include "game/screens.h"
#include "game/watch.h"
#include "session/history.h"
#include "session/share_code.h"
#include "solver/level_checks.h"
#include "world/datafolder.h"
#include "world/level_pack.h"
#include "world/printable.h"
#include "world/safe_file.h"

namespace bd {

namespace {

// Sole owner of the session. Screens::editor is a plain pointer to it and must be cleared before
// this is reset, as closeEditorRun does.
std::unique_ptr<EditorRun> run;

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    // The size is tested first, because size - n would wrap round for a string shorter than the
    // tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string baseName(const std::string& path) {
    // Both kinds of slash count, and the last one wins: "a/b\c.txt" gives "c.txt". A path without
    // one is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first free name of the player's folder: level-01.txt, level-02.txt, ...
std::string freeName(const std::string& folder) {
    // The number has at least two digits, so level-99.txt is followed by level-100.txt. When all
    // 999 names are taken the result is empty, which the caller must test.
    for (int n = 1; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "level-%02d.txt", n);
        struct stat st;
        if (stat((folder + name).c_str(), &st) != 0) return folder + name;
    }
    return "";
}

// The costly parts are made once and kept for later openings, while `data` is set anew on each
// call.
EditorRun& theRun(GameData& data) {
    if (run == nullptr) run = std::make_unique<EditorRun>();
    run->data = &data;
    if (run->verdicts == nullptr) run->verdicts = std::make_unique<EditVerdicts>();
    if (run->table == nullptr) run->table = std::make_unique<LevelTable>();
    if (run->texts == nullptr) run->texts = std::make_unique<LevelTexts>();
    return *run;
}

// The editor shows itself over what was open.
void showEditor(Game& game, Screens& s, EditorRun& r, int32_t mode) {
    s.editor = &r;
    r.mode = mode;
    r.field = -1;
    // Going from the choosing to the editing mode reopens the same screen, and then the first
    // origin is kept. It is read before openScreen is called, while s.open still names the old
    // screen.
    r.cameFrom = s.open == ScreenEditor ? r.cameFrom : s.open;
    openScreen(game, s, ScreenEditor);
}

// Right, right, up becomes right x2, up x1. A run that has reached kMaxScriptCount is followed by
// a second run of the same move.
std::vector<ScriptRun> runsOf(const std::vector<ScriptMove>& moves) {
    std::vector<ScriptRun> out;
    for (ScriptMove m : moves) {
        if (!out.empty() && out.back().move == m && out.back().count < kMaxScriptCount) ++out.back().count;
        else out.push_back(ScriptRun{m, 1});
    }
    return out;
}

}  // namespace

std::string myLevelsFolder() {
    char folder[kPathMax];
    getUserFolder(folder);
    if (folder[0] == '\0') return "";
    const std::string path = std::string(folder) + "levels/";
    // There already, or it cannot be made: the save says why.
    std::error_code ec;
    // The permissions are set only on a folder made just now; one that was already there keeps its
    // own. The error code forms are used so that a failure does not throw.
    if (std::filesystem::create_directory(path, ec)) std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    return path;
}

EditorRun* editorRun() { return run.get(); }

void closeEditorRun() {
    if (run != nullptr && run->data != nullptr && run->data->screens != nullptr) run->data->screens->editor = nullptr;
    run.reset();
}

void refreshMyLevels(EditorRun& r) {
    const std::string folder = myLevelsFolder();
    std::string why;
    // A folder that cannot be read gives an empty list, not a half-read one.
    if (folder.empty() || !readLevelSet(folder.c_str(), r.mine, why)) r.mine = LevelSet{};
    // A choice equal to the number of levels is allowed, one row past them: with 3 levels, 3 stays
    // and 4 falls back to 0.
    if (r.choice > static_cast<int32_t>(r.mine.levels.size())) r.choice = 0;
}

// Asks once for each revision. Saved at 4 and now at 6, the first call warns and returns 0 and the
// second returns 1; a further edit to 7 brings the warning back.
int mayLeaveLevel(EditorRun& r) {
    if (r.savedRevision == r.edit.revision || r.leaveAsked == r.edit.revision) return 1;
    r.leaveAsked = r.edit.revision;
    r.line = "The level has changes not saved: S saves them; the same key again leaves them";
    return 0;
}

int openEditor(Game& game, GameData& data, Screens& s, const char* file, int choose, std::string& error) {
    EditorRun& r = theRun(data);
    if (choose) {
        r.listFromMap = 0;
        refreshMyLevels(r);
        showEditor(game, s, r, EditorChoosing);
        return 1;
    }
    if (file == nullptr) {
        newEditLevel(r.edit);
        r.path.clear();
    } else {
        struct stat st;
        auto map = std::make_unique<TextMap>();
        if (stat(file, &st) != 0) {
            newEditLevel(r.edit);  // a new level, to be saved there
        } else if (!readLevelSource(file, *map, error)) {
            // Returns before the session's level or path is changed, so a file that cannot be read
            // leaves the level being edited as it was.
            error = printable(error);
            return 0;
        } else {
            openEditLevel(r.edit, *map);
        }
        r.path = file;
    }
    // The level as opened counts as saved, so leaving it unedited brings no warning.
    r.savedRevision = r.edit.revision;
    r.leaveAsked = ~0u;  // the warning was about the level before (whose revisions count anew)
    r.cursorX = 1;
    r.cursorY = 1;
    r.line.clear();
    r.askedRevision = ~0u;
    showEditor(game, s, r, EditorEditing);
    return 1;
}

int saveEditedLevel(EditorRun& r, int solution) {
    const std::string problem = editProblem(r.edit.map);
    if (!problem.empty()) {
        r.line = "Not saved: " + problem;
        return 0;
    }
    if (r.path.empty()) {
        const std::string folder = myLevelsFolder();
        // The name found is kept in r.path, so later saves of this level go to the same file. A
        // folder or name that cannot be had leaves it empty.
        r.path = folder.empty() ? "" : freeName(folder);
        if (r.path.empty()) {
            r.line = "Not saved: there is no folder for your levels";
            return 0;
        }
    }
    WriteFailure failure;
    if (solution) {
        const EditVerdict v = r.verdicts->current();
        // After a further edit the known way belongs to another level, so it is not written.
        if (v.revision != r.edit.revision || v.finish != FinishYes) {
            r.line = "No shortest way known yet to keep";
            return 0;
        }
        // "level-01.txt" gives "level-01.solution"; a name without that ending just gets it added.
        const std::string where = (endsWith(r.path, ".txt") ? r.path.substr(0, r.path.size() - 4) : r.path) + ".solution";
        const std::string text = scriptText(v.shortest);
        if (!writeFileSafely(where.c_str(), text.data(), text.size(), &failure)) {
            r.line = "Cannot save " + baseName(where) + ": " + writeFailureText(failure);
            return 0;
        }
        r.line = "Kept the shortest way as " + baseName(where);
        return 1;
    }
    const std::string text = editSourceText(r.edit.map);
    if (!writeFileSafely(r.path.c_str(), text.data(), text.size(), &failure)) {
        r.line = "Cannot save " + baseName(r.path) + ": " + writeFailureText(failure);
        return 0;
    }
    // Only after the write has succeeded; set earlier, a failed save would let mayLeaveLevel drop
    // the changes without a word.
    r.savedRevision = r.edit.revision;
    r.line = "Saved " + printable(baseName(r.path));
    return 1;
}

bool editorPlaying(const Screens& s) { return s.editor != nullptr && s.editor->trial != 0; }

// The checks that can refuse come before the first change to the game, so a return of 0 leaves
// everything as it was.
int playEditedLevel(Game& game, EditorRun& r, int watchShortest) {
    GameData& data = *r.data;
    Screens& s = *data.screens;
    TextMap level{};
    const std::string problem = editProblem(r.edit.map, &level);
    if (!problem.empty()) {
        r.line = "Cannot play it yet: " + problem;
        return 0;
    }
    const EditVerdict v = r.verdicts->current();
    if (watchShortest && (v.revision != r.edit.revision || v.finish != FinishYes)) {
        r.line = "No shortest way known yet to watch";
        return 0;
    }
    // Everything of the game's own set is set aside: the level played is the editor's, its
    // play keeps nothing (no progress, resume or replays) and asks no hints.
    r.setAside = EditorSetAside{game.progress, game.phase, game.pictureIndex, data.saveProgressOn, data.loaded.levelCount,
                                data.loaded.ownSet, data.resumeLoaded, data.hints, s.texts};
    // A swap, so r.table holds the game's own levels until backToEditing swaps again. Slot 0 is
    // then overwritten, and levelCount 1 keeps the stale slots after it out of play.
    std::swap(*r.table, data.loaded.levels);
    data.loaded.levels.levels[0] = level.level;
    // Cleared whole so that no title or note of an earlier trial is left; snprintf cuts long texts
    // to fit and ends them.
    std::memset(r.texts.get(), 0, sizeof(LevelTexts));
    std::snprintf(r.texts->title[0], kLevelTitleMax, "%s", printable(level.title).c_str());
    std::snprintf(r.texts->note[0], kLevelNoteMax, "%s", printable(level.note).c_str());
    s.texts = r.texts.get();
    data.loaded.levelCount = 1;
    data.loaded.ownSet = nullptr;
    data.saveProgressOn = 0;
    data.resumeLoaded = 0;
    data.hints = nullptr;
    historyEnd(data.history);
    r.trial = 1;
    s.open = ScreenNone;
    s.card = 0;
    game.progress.highestLevel = 0;
    if (watchShortest) {
        startWatching(game, data, 0, runsOf(v.shortest), 0);
        s.captionFrames = 0;
    } else {
        // The advance request moves on by one level, so starting from -1 lands on level 0, the
        // only one in the table.
        game.progress.level = -1;
        game.progress.advanceRequest = 1;
        game.progress.restartRequest = 0;
        game.phase = Playing;
    }
    return 1;
}

void backToEditing(Game& game, EditorRun& r, int finished) {
    GameData& data = *r.data;
    Screens& s = *data.screens;
    // Without a trial there is nothing set aside, and restoring would load stale values and swap
    // the wrong table in.
    if (!r.trial) return;
    if (finished) {
        char line[96];
        // The moves are counted before historyEnd and before the game's own state comes back,
        // while the trial's attempt is still there.
        std::snprintf(line, sizeof line, tr("Finished in %d moves"), static_cast<int>(attemptMoves(data)));
        r.line = line;
    } else {
        r.line.clear();
    }
    historyEnd(data.history);
    data.watch.on = 0;
    std::swap(*r.table, data.loaded.levels);
    const EditorSetAside& a = r.setAside;
    game.progress = a.progress;
    game.phase = a.phase;
    game.pictureIndex = a.pictureIndex;
    data.saveProgressOn = a.saveProgressOn;
    data.loaded.levelCount = a.levelCount;
    data.loaded.ownSet = a.ownSet;
    data.resumeLoaded = a.resumeLoaded;
    data.hints = a.hints;
    s.texts = a.texts;
    r.trial = 0;
    // A level of the game's own that was in play starts afresh once the editor closes.
    if (game.phase == Playing) {
        // One back and then an advance gives the same level again: 5 becomes 4 and the advance
        // leads to 5. This must follow the restoring of progress above.
        game.progress.level -= 1;
        game.progress.advanceRequest = 1;
    }
    s.card = 0;
    s.captionFrames = 0;
    s.titleFrames = 0;
    s.open = ScreenEditor;
    s.dirty |= 1;
}

int copyEditedCode(EditorRun& r) {
    const EditVerdict v = r.verdicts->current();
    std::vector<ScriptRun> runs;
    // The way is optional here: without a current one the code is still made, from the level
    // alone.
    const bool withWay = v.revision == r.edit.revision && v.finish == FinishYes;
    if (withWay) runs = runsOf(v.shortest);
    TextMap level{};
    const std::string problem = editProblem(r.edit.map, &level);
    if (!problem.empty()) {
        r.line = "No code yet: " + problem;
        return 0;
    }
    std::string code, error;
    if (!encodeShareCode(level, withWay ? &runs : nullptr, code, error)) {
        r.line = "No code: " + error;
        return 0;
    }
    if (!platformSetClipboard(code.c_str())) {
        r.line = "There is no clipboard to copy the code to";
        return 0;
    }
    r.line = withWay ? "Copied the code, with the shortest way" : "Copied the code";
    return 1;
}

int openShareCode(Game& game, GameData& data, const char* code, int edit, std::string& error) {
    if (data.screens == nullptr) {
        error = "no screens to show a level on";
        return 0;
    }
    SharedLevel shared;
    ShareCodeRefusal refusal;
    if (!decodeShareCode(code, std::strlen(code), shared, refusal)) {
        error = shareCodeRefusalText(refusal);
        return 0;
    }
    Screens& s = *data.screens;
    EditorRun& r = theRun(data);
    // A trial still running has to end first. Starting another on top would overwrite setAside
    // with the trial's state and lose the game's own.
    if (r.trial) backToEditing(game, r, 0);
    openEditLevel(r.edit, shared.map);
    r.path.clear();
    // No ordinary revision equals this, so mayLeaveLevel warns even if the player has edited
    // nothing.
    r.savedRevision = ~0u;  // not saved anywhere yet
    r.leaveAsked = ~0u;
    r.askedRevision = ~0u;
    r.cursorX = 1;
    r.cursorY = 1;
    r.line = "A level from a code";
    if (shared.hasSolution) {
        // The solution it came with is played through: the card says whether it still finishes.
        auto start = std::make_unique<Game>();
        const std::vector<ScriptMove> moves = expandScript(shared.solution);
        int32_t finishes = 0;
        // Tried with the water step even and then odd; one finish is enough, and the second play
        // is skipped if the first succeeds.
        for (int32_t odd = 0; odd < 2 && !finishes; ++odd) {
            TextMap level{};
            editProblem(shared.map, &level);
            design::startGame(level, "", odd != 0, *start);
            finishes = design::framesToFinish(*start, moves) > 0 ? 1 : 0;
        }
        r.line = finishes ? "A level from a code: its solution finishes it" : "A level from a code: its solution does not finish it";
    }
    // Copied now because the calls below may replace r.line, and the player is to be told this
    // text once play has begun.
    const std::string said = r.line;
    showEditor(game, s, r, EditorEditing);
    if (edit) return 1;
    // When it cannot be played the editor stays open on the level, with the reason handed back in
    // `error`.
    if (!playEditedLevel(game, r, 0)) {
        error = r.line;
        return 0;
    }
    if (shared.hasSolution) tellPlayer(data, said.c_str());
    return 1;
}

}  // namespace bd
