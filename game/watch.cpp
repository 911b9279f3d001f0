#include "game/watch.h"

#include "game/controls.h"
#include "game/player_files.h"
#include "session/level_start.h"

namespace bd {

namespace {

// The keys of play: pressing one takes the level back from the playback.
constexpr int kPlayKeys[] = {kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyUndo, kKeyRedo, kKeyRestart, kKeyRestart2};

// The press is cleared as it is read, so it acts once; keyHeld stays as it was.
bool take(InputState& in, int key) {
    if (!in.keyPressed[key]) return false;
    in.keyPressed[key] = 0;
    return true;
}

}  // namespace

int startWatching(Game& game, GameData& data, int32_t level, const std::vector<ScriptRun>& moves, int32_t water) {
    if (level < 0 || level >= data.loaded.levelCount || level > game.progress.highestLevel) return 0;
    game.progress.level = level;
    game.progress.advanceRequest = 0;
    game.progress.restartRequest = 0;
    game.phase = Playing;
    if (((game.water.stepCounter ^ water) & 1) != 0) game.water.stepCounter += 1;
    startLevel(game, data.loaded.levels, level);
    historyBegin(data.history, game, data.loaded.levels, level);
    data.watch.on = 1;
    data.watch.speed = 1;
    data.watch.paused = 0;
    data.watch.stepOnce = 0;
    data.watch.moves = expandScript(moves);
    data.watch.borrowed = 1;
    // The replay is watched from the counted attempt's first key: what came before it (the
    // frames before the first key, earlier attempts) plays at once.
    const size_t from = attemptStart(data.watch.moves);
    for (size_t i = 0; i < from; ++i) historyPlay(data.history, game, data.watch.moves[i]);
    game.sounds.count = 0;
    game.sounds.dropped = 0;
    data.watch.next = from;
    return 1;
}

int watchKeys(Game& game, GameData& data) {
    InputState& in = game.input;
    // take stands first, so the press is used up even outside Playing.
    if (take(in, kKeyWatchBest) && game.phase == Playing) {
        std::vector<ScriptRun> moves;
        int64_t frames = 0, keys = 0;
        if (bestReplay(data, game.progress.level, frames, keys, &moves)) {
            // The replay says nothing of the water here; the best was made on the one it names.
            std::string text, error;
            ReplayRecord rec;
            // Stays 0, the even parity, when the file cannot be read or parsed.
            int32_t water = 0;
            if (readPlayerFile(replayName(game.progress.level, true).c_str(), kMaxScriptBytes + 4096, text, error) &&
                parseReplay(text, "best", rec, error) && rec.water > 0)
                water = 1;
            startWatching(game, data, game.progress.level, moves, water);
        }
        return 1;
    }
    Watch& w = data.watch;
    if (!w.on) return 0;
    for (int key : kPlayKeys) {
        // Read without take, so the press is still set when the controls look at it.
        if (in.keyPressed[key]) {
            w.on = 0;  // the player plays on from here; the key acts as usual
            return 0;
        }
    }
    static constexpr int kSpeedKeys[4][2] = {{kKeyWatchSpeed1, 1}, {kKeyWatchSpeed2, 2}, {kKeyWatchSpeed4, 4}, {kKeyWatchSpeed8, 8}};
    for (const auto& k : kSpeedKeys) {
        if (take(in, k[0])) {
            w.speed = k[1];
            return 1;
        }
    }
    if (take(in, kKeyLeavePicture) || take(in, kKeyLeavePicture2)) {
        w.paused = !w.paused;
        return 1;
    }
    if (take(in, kKeyWatchStep)) {
        w.paused = 1;
        w.stepOnce = 1;
        return 1;
    }
    return 0;
}

int feedWatchFrame(Game& game, GameData& data) {
    Watch& w = data.watch;
    if (!w.on || game.phase != Playing) return 1;
    if (w.paused && !w.stepOnce) return 0;
    w.stepOnce = 0;
    if (w.next >= w.moves.size()) {
        w.on = 0;  // the replay is over: play on from here
        return 1;
    }
    const ScriptMove m = w.moves[w.next++];
    if (isDirection(m)) {
        game.frameInput.key = m;
    } else if (m == kMoveUndo) {
        requestUndo(game);
    } else if (m == kMoveRedo) {
        requestRedo(game);
    } else if (m == kMoveRestart) {
        requestRestart(game);
    }
    if (w.next >= w.moves.size()) w.on = 0;
    return 1;
}

uint32_t framePeriod(const GameData& data) {
    const Watch& w = data.watch;
    // The speed divides only when above 1, so a 0 can never be the divisor.
    return w.on && !w.paused && w.speed > 1 ? kFramePeriodMs / static_cast<uint32_t>(w.speed) : kFramePeriodMs;
}

}  // namespace bd
