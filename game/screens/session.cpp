/*
 * Answers the screens' questions about a level from its replay and resume files, and starts its
 * best replay. Counts are narrowed to 32 bits on the way, and a missing replay leaves the caller's
 * finished flag and bests as they were.
 */
#include "game/screens/session.h"

#include <string>
#include <vector>

#include "game/player_files.h"
#include "game/watch.h"
#include "session/records.h"

namespace bd {

void keptResult(const GameData& data, int32_t level, LevelResult& out) {
    int64_t frames = 0, keys = 0;
    if (bestReplay(data, level, frames, keys, nullptr)) {
        out.finished = 1;
        out.bestMoves = keys > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(keys);
        out.bestFrames = frames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(frames);
    }
    // Set with or without a replay, since an unfinished level can have a saved game too.
    out.hasResume = hasSavedResume(data, level);
}

int watchBest(Game& game, GameData& data, int32_t level) {
    std::vector<ScriptRun> moves;
    int64_t frames = 0, keys = 0;
    if (!bestReplay(data, level, frames, keys, &moves)) return 0;
    std::string text, error;
    ReplayRecord rec;
    int32_t water = 0;
    // bestReplay hands over no water setting, so the record itself is read; if that fails, water
    // stays 0.
    if (readPlayerFile(replayName(level, true).c_str(), kMaxScriptBytes + 4096, text, error) &&
        parseReplay(text, "best", rec, error) && rec.water > 0)
        water = 1;
    return startWatching(game, data, level, moves, water);
}

// The screens ask the game's own session (its history, replay and resume files).
void connectSession(Screens& s, GameData& data) { s.session = &data; }

}  // namespace bd
