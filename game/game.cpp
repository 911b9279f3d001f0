#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/mixer.h"
#include "audio/wave_output.h"
#include "game/controls.h"
#include "game/editor.h"
#include "game/hints.h"
#include "game/language.h"
#include "game/level_set.h"
#include "game/player_files.h"
#include "game/progress.h"
#include "game/screens.h"
#include "game/text.h"
#include "game/watch.h"
#include "game/window.h"
#include "platform/api/platform.h"
#include "session/level_start.h"
#include "session/step.h"
#include "world/datafolder.h"
#include "world/level.h"
#include "world/printable.h"

namespace bd {

int initGame(Game& game, GameData& data) {
    // Sounds first, then levels, then pictures: the first that fails stops the start.
    if (!initAudio()) return 0;
    if (data.loaded.ownSet != nullptr)
        data.loaded.levelCount = levelSetTable(*data.loaded.ownSet, data.loaded.levels);
    else if (!loadLevelFile(data.loaded.levels))
        return 0;
    if (!loadSpriteBank(data.loaded.sprites)) return 0;
    // A picture the game cannot show ends it at once: such a game must not start at all.
    if (data.loaded.sprites.tooWide) requestQuit();
    if (quitRequested) return 0;
    seedRandom(platformTicks());
    openGame(game, std::min(loadProgress(), data.loaded.levelCount));
    loadResume(data);
    return 1;
}

void openGame(Game& game, int32_t highestLevel) {
    game.progress.level = 0;
    game.progress.advanceRequest = 0;
    game.progress.restartRequest = 0;
    game.progress.highestLevel = highestLevel;
    game.phase = Starting;
    game.pictureIndex = 0;
    // Nothing of a map is ticked or drawn before the first level starts.
    game.world.mapWidth = 0;
    game.world.mapHeight = 0;
}

namespace {

// The parts of the view that follow the settings and the screens.
void viewSettings(GameData& data) {
    PanelView& v = data.view;
    const Settings& s = keySettings(data);
    v.scaling = s.scaling;
    v.fullscreen = s.fullscreen;
    keysTaken(s, data.screens != nullptr && data.screens->capture != 0, v.keysTaken);
    // The editor reads the keys before the input map does: every one of them is its own. While
    // its level plays, the keys are those of play, and a paste is still the editor's.
    v.editing = data.screens == nullptr ? 0 : data.screens->open == ScreenEditor ? 1 : editorPlaying(*data.screens) ? 2 : 0;
    if (v.editing == 1) std::memset(v.keysTaken, 0xFF, sizeof v.keysTaken);
    if (v.notices > 0) std::snprintf(v.title, sizeof v.title, "Barrowdeep - %s", v.notice);
    else std::snprintf(v.title, sizeof v.title, "Barrowdeep");
}

}  // namespace

void noticeToPlatform(GameData& data, const char* line) {
    std::snprintf(data.view.notice, sizeof data.view.notice, "%s", line);
    data.view.notices += 1;
    viewSettings(data);
    platformShowView(data.view);
}

void tellPlayer(GameData& data, const char* said) {
    // A line may quote a file: shown with its control characters escaped, wherever it goes.
    const std::string line = printable(said);
    noticeToPlatform(data, line.c_str());
    // On the screen in the game's own letters (a character it cannot show as '?').
    if (!utf8ToGameText(line.c_str(), line.size(), data.toldLine, sizeof data.toldLine)) {
        size_t n = 0;
        for (size_t i = 0; i < line.size() && n + 1 < sizeof data.toldLine; ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x80) data.toldLine[n++] = static_cast<char>(c);
            else if ((c & 0xC0) != 0x80) data.toldLine[n++] = '?';
        }
        data.toldLine[n] = '\0';
    }
    data.toldFrames = kToldFrames;
    if (data.screens != nullptr) screensSay(*data.screens, line.c_str());
}

void showViewAgain(GameData& data) {
    viewSettings(data);
    platformShowView(data.view);
}

ViewTurn viewTurnFor(int32_t phase, int32_t, int32_t screenOpen) {
    return phase == Playing || screenOpen ? ViewTurn::SideLeft : ViewTurn::Portrait;
}

void showFrame(const Game& game, GameData& data) {
    PanelView& v = data.view;
    const bool screenOpen = data.screens != nullptr && data.screens->open != ScreenNone;
    v.turn = viewTurnFor(game.phase, game.screenFlipped, screenOpen ? 1 : 0);
    viewSettings(data);
    platformShowView(v);
    if (data.writeDisplay != nullptr) data.writeDisplay(game, data.back);
}

namespace {

// Saves the level reached; a failure is told once (until a save works again), not every level.
void saveReached(GameData& data, int32_t level) {
    char why[kPathMax + 128];
    if (saveProgress(level, why, sizeof why)) {
        data.progressUnsaved = 0;
        return;
    }
    if (!data.progressUnsaved) tellPlayer(data, why);
    data.progressUnsaved = 1;
}

// A resume file asks for at most this many frames to be run, undo and redo included (a few
// seconds): one that asks for more is no honest record of play.
constexpr uint64_t kResumeWorkFrames = 2000000;

// The level just started, played again from the resume file to the moment it was left.
void comeBackToResume(Game& game, GameData& data) {
    History& h = data.history;
    data.resumeLoaded = 0;
    uint64_t work = 0;
    for (const ScriptRun& r : data.resume.inputs) {
        for (int32_t i = 0; i < r.count; ++i) {
            historyPlay(h, game, r.move);
            work += r.move == kMoveUndo || r.move == kMoveRedo ? 0 : 1;
            if (work + h.rebuilt > kResumeWorkFrames) {
                tellPlayer(data, utf8Of(tr("resume.txt asks for more play than a resume can hold; the level starts afresh")).c_str());
                startLevel(game, data.loaded.levels, h.level);
                historyBegin(h, game, data.loaded.levels, h.level);
                game.sounds.count = 0;
                return;
            }
        }
    }
    game.sounds.count = 0;
    game.frameInput.resumed = 1;
}

}  // namespace

void updatePhase(Game& game, GameData& data) {
    Progress& p = game.progress;
    if (game.phase == Starting) {
        game.phase = Picture;
        game.pictureIndex = 0;
        return;
    }
    if (game.phase == Resume) {
        // One below, and the advance of the next frame starts the highest level reached (or the
        // last level again once every level is done), or the level left in the middle last time.
        const int32_t count = data.loaded.levelCount;
        p.level = p.highestLevel == count ? count - 2 : p.highestLevel - 1;
        if (data.resumeLoaded && data.resume.level <= p.level + 1) p.level = data.resume.level - 1;
        p.advanceRequest = 1;
        game.phase = Playing;
        return;
    }
    bool advanced = false;
    if (p.advanceRequest) {
        p.advanceRequest = 0;
        p.level += 1;
        advanced = true;
        if (p.level >= data.loaded.levelCount) {
            game.phase = Picture;
            game.pictureIndex = 2;
            historyEnd(data.history);
        } else {
            p.restartRequest = 1;
        }
        if (p.level > p.highestLevel) {
            if (data.saveProgressOn) saveReached(data, p.level);
            // Kept in memory either way; the next level reached tries the file again.
            p.highestLevel = p.level;
        }
    }
    if (p.restartRequest) {
        p.restartRequest = 0;
        // After the last level the end picture shows and no level starts.
        if (p.level >= 0 && p.level < data.loaded.levelCount) {
            History& h = data.history;
            const bool again = !advanced && historyActive(h) && h.level == p.level;
            const bool resuming = !again && data.resumeLoaded && data.resume.level == p.level;
            if (resuming) {
                // The level comes back on the water steps it was played on.
                if (((game.water.stepCounter ^ data.resume.water) & 1) != 0) game.water.stepCounter += 1;
                game.hero.submergedCounter = data.resume.submerged;
            }
            startLevel(game, data.loaded.levels, p.level);
            if (!data.watch.on) data.watch.borrowed = 0;  // from here on the line of play is the player's own
            if (again) {
                game.frameInput.restarted = 1;
            } else {
                historyBegin(h, game, data.loaded.levels, p.level);
                game.frameInput.started = 1;
            }
            if (resuming) comeBackToResume(game, data);
        }
    }
}

void requestUndo(Game& game) {
    if (game.phase == Playing) game.frameInput.command = kMoveUndo;
}
void requestRedo(Game& game) {
    if (game.phase == Playing) game.frameInput.command = kMoveRedo;
}
void requestRestart(Game& game) {
    if (game.phase == Playing) game.progress.restartRequest = 1;
}
int32_t currentMoves(const GameData& data) { return historyMoves(data.history); }
int64_t currentFrames(const GameData& data) { return static_cast<int64_t>(historyFrames(data.history)); }
int32_t attemptMoves(const GameData& data) { return historyAttemptMoves(data.history); }
int64_t attemptTime(const GameData& data) { return historyClock(data.history); }

void playLevelFrame(Game& game, GameData& data) {
    History& h = data.history;
    const FrameInput in = game.frameInput;
    game.frameInput.command = 0;  // taken; one asked for later in this frame waits for the next
    if (in.resumed) return;  // the moment the level was left, shown as it was
    if (historyActive(h) && in.command == kMoveUndo) {
        historyUndo(h, game);
        return;
    }
    if (historyActive(h) && in.command == kMoveRedo) {
        historyRedo(h, game);
        return;
    }
    // The frame's key (readDirectionKeys, or the replay being watched); none in the frame a
    // level starts or starts again.
    stepFrame(game, in.started || in.restarted ? 0 : in.key);
    if (!historyActive(h)) return;
    const ScriptMove move = in.started ? kMoveWait : in.restarted ? kMoveRestart : static_cast<ScriptMove>(in.key);
    historyRecord(h, game, move);
    if (levelFinished(game) && !data.watch.borrowed) saveReplays(game, data);
}

namespace {

// The frame itself, once it is due.
void runFrame(Game& game, GameData& data, uint32_t now) {
    game.loop.nextFrameTime = now + kFramePeriodMs;
    const int played = feedWatchFrame(game, data);
    FrameWatch watch = screensFrameStart(game);
    updatePhase(game, data);
    if (data.screens != nullptr) screensAfterPhase(game, *data.screens, watch);
    if (game.phase == Playing) {
        // The attempt's clock stands still while the level's note is read.
        data.history.clockHeld = data.screens != nullptr && data.screens->captionFrames > 0 ? 1 : 0;
        if (played) playLevelFrame(game, data);  // else a paused replay: the level as it stands
        drawPlayFrame(game, data.loaded.sprites, data.back, bannerRowFor(game, data.screens, data.loaded.sprites));
        // With the player's screens the touch menu's buttons stand over a dimmed map, and what
        // is written over the map goes beside them (the handheld draws them over the map as is).
        const int32_t menuOver = data.screens != nullptr && touchMenuDrawnThisFrame(game) ? 1 : 0;
        if (menuOver) dimAll(data.back, 110);
        if (data.hints != nullptr) {
            const int32_t turned = data.screens != nullptr && data.screens->turnedOver && game.screenFlipped ? 1 : 0;
            drawHints(game, *data.hints, data.back, turned, menuOver);
            if (data.screens != nullptr) screensSayHint(*data.screens, hintSpoken(game, *data.hints).c_str());
        }
    } else {
        drawPictureScreen(game, data.loaded.sprites, data.back);
        if (data.screens != nullptr) screensOverPicture(game, data, *data.screens);
    }
    if (data.screens != nullptr) screensAfterCompose(game, data, *data.screens, watch);
    touchMenu(game, data.back);
    data.view.frames = game.loop.frameCount + 1;  // the count once this frame is shown
    if (data.screens != nullptr) screensBeforeDisplay(game, data.back, *data.screens);
    showFrame(game, data);
    if (game.loop.frameCount % 16 == 0) platformBringToFront();
    game.loop.frameCount += 1;
    if (data.afterFrame != nullptr) data.afterFrame(game, data, data.afterFrameUser);
    playRequestedSounds(game.sounds);
    game.sounds.count = 0;
    game.sounds.dropped = 0;
    // An undo or redo asked for after the step (a button of the touch menu) is the next frame's.
    game.frameInput = FrameInput{0, game.frameInput.command, 0, 0, 0};
    saveResumeNowAndThen(game, data);
}

// Milliseconds since the previous frame, in 32 bits: right across the clock's wrap-around.
uint32_t sincePreviousFrame(const Game& game, uint32_t now) {
    return now - (game.loop.nextFrameTime - kFramePeriodMs);
}

}  // namespace

int framePass(Game& game, GameData& data) {
    if (data.beforePass != nullptr) data.beforePass(game, data, data.beforePassUser);
    PlatformEvent event{};
    if (platformPollEvent(event)) {
        if (event.kind == EventKind::Quit) return PassQuit;
        gameWindowEvent(game, data, event);
        return PassEvent;
    }
    // The player's screens first: while one is open the world stands still.
    if (data.screens != nullptr && screensBeforeKeys(game, data, *data.screens)) return PassIdle;
    if (data.hints != nullptr) hintsForPlay(*data.hints, game, data);
    // The hint key (or the touch menu's Hint), which the screens pass on.
    if (game.input.keyPressed[kKeyHint]) {
        game.input.keyPressed[kKeyHint] = 0;
        if (data.hints != nullptr) requestHint(game, data.hints);
    }
    int keyActed = watchKeys(game, data);
    keyActed = readDirectionKeys(game) || keyActed;
    if (data.screens != nullptr) screensAfterKeys(game, *data.screens, keyActed);
    // A move, a restart or another level: the hint on the map no longer fits.
    if (keyActed && data.hints != nullptr) hintsAfterMove(*data.hints, game);
    uint32_t now = platformTicks();
    if (game.phase == Picture && game.pictureIndex == 0) {
        // The title stays until a key moves on to the second screen.
        game.frameInput = FrameInput{};
        if (keyActed) {
            game.pictureIndex = 1;
        } else {
            platformWaitEvent(1000);
        }
        return PassIdle;
    }
    if (!keyActed && game.loop.frameCount > 0) {
        uint32_t elapsed = sincePreviousFrame(game, now);
        const uint32_t period = framePeriod(data);
        if (elapsed <= period) {
            platformWaitEvent(period + 1 - elapsed);
            return PassIdle;
        }
    }
    runFrame(game, data, now);
    return PassFrame;
}

int runFrameLoop(Game& game, GameData& data) {
    while (framePass(game, data) != PassQuit) {
    }
    return 0;
}

}  // namespace bd
