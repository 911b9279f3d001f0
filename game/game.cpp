#include "game/game.h"

#include "audio/mixer.h"
#include "audio/wave_output.h"
#include "game/controls.h"
#include "game/progress.h"
#include "game/screens.h"
#include "game/window.h"
#include "platform/platform.h"
#include "session/level_start.h"
#include "session/step.h"
#include "world/level.h"

namespace bd {

int initGame(Game& game, GameData& data) {
    // Sounds first, then levels, then pictures: the first that fails stops the start.
    if (!initAudio()) return 0;
    if (!loadLevelFile(data.levels)) return 0;
    if (!loadSpriteBank(data.sprites)) return 0;
    seedRandom(platformTicks());
    openGame(game, loadProgress());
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

void updatePhase(Game& game, GameData& data) {
    Progress& p = game.progress;
    if (game.phase == Starting) {
        game.phase = Picture;
        game.pictureIndex = 0;
        return;
    }
    if (game.phase == Resume) {
        // One below, and the advance of the next frame starts the highest level reached (or the
        // last level again once every level is done).
        p.level = p.highestLevel == kLevelCount ? kLevelCount - 2 : p.highestLevel - 1;
        p.advanceRequest = 1;
        game.phase = Playing;
        return;
    }
    if (p.advanceRequest) {
        p.advanceRequest = 0;
        p.level += 1;
        if (p.level >= kLevelCount) {
            game.phase = Picture;
            game.pictureIndex = 2;
        } else {
            p.restartRequest = 1;
        }
        if (p.level > p.highestLevel) {
            if (data.saveProgressOn) saveProgress(p.level);
            p.highestLevel = p.level;
        }
    }
    if (p.restartRequest) {
        p.restartRequest = 0;
        // After the last level the end picture shows and no level starts.
        if (p.level >= 0 && p.level < kLevelCount) startLevel(game, data.levels, p.level);
    }
}

namespace {

// The frame itself, once it is due.
void runFrame(Game& game, GameData& data, uint32_t now) {
    game.loop.nextFrameTime = now + kFramePeriodMs;
    FrameWatch watch = screensFrameStart(game);
    updatePhase(game, data);
    if (data.screens != nullptr) screensAfterPhase(game, *data.screens, watch);
    if (game.phase == Playing) {
        // The key of this pass, if any, is already the hero's request (readDirectionKeys).
        stepFrame(game, 0);
        drawPlayFrame(game, data.sprites, data.back);
    } else {
        drawPictureScreen(game, data.sprites, data.back);
    }
    if (data.screens != nullptr) screensAfterCompose(game, data, *data.screens, watch);
    touchMenu(game, data.back);
    if (data.screens != nullptr) screensBeforeDisplay(game, data.back, *data.screens);
    if (data.writeDisplay != nullptr) data.writeDisplay(game, data.back);
    if (game.loop.frameCount % 16 == 0) platformBringToFront();
    game.loop.frameCount += 1;
    if (data.afterFrame != nullptr) data.afterFrame(game, data, data.afterFrameUser);
    playRequestedSounds(game.sounds);
    game.sounds.count = 0;
    game.sounds.dropped = 0;
}

// Milliseconds since the previous frame, in 32 bits: right across the clock's wrap-around.
uint32_t sincePreviousFrame(const Game& game, uint32_t now) {
    return now - (game.loop.nextFrameTime - kFramePeriodMs);
}

}  // namespace

int framePass(Game& game, GameData& data) {
    PlatformEvent event{};
    if (platformPollEvent(event)) {
        if (event.kind == EventKind::Quit) return PassQuit;
        gameWindowEvent(game, data, event);
        return PassEvent;
    }
    // The player's screens first: while one is open the world stands still.
    if (data.screens != nullptr && screensBeforeKeys(game, data, *data.screens)) return PassIdle;
    int keyActed = readDirectionKeys(game);
    if (data.screens != nullptr) screensAfterKeys(game, *data.screens, keyActed);
    uint32_t now = platformTicks();
    if (game.phase == Picture && game.pictureIndex == 0) {
        // The title stays until a key moves on to the second screen.
        if (keyActed) {
            game.pictureIndex = 1;
        } else {
            platformWaitEvent(1000);
        }
        return PassIdle;
    }
    if (!keyActed && game.loop.frameCount > 0) {
        uint32_t elapsed = sincePreviousFrame(game, now);
        if (elapsed <= kFramePeriodMs) {
            platformWaitEvent(kFramePeriodMs + 1 - elapsed);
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
