// The screens' view of the session: the history's moves and frames for the status strip, the
// replay files' best results and the resume file for the level list, and the best replay for
// the card.
#include <string>
#include <vector>

#include "game/game.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "game/watch.h"
#include "session/records.h"

namespace bd {

namespace {

GameData& dataOf(void* user) { return *static_cast<GameData*>(user); }

void keptResult(int32_t level, LevelResult& out, void* user) {
    const GameData& data = dataOf(user);
    int64_t frames = 0, keys = 0;
    if (bestReplay(data, level, frames, keys, nullptr)) {
        out.finished = 1;
        out.bestMoves = keys > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(keys);
        out.bestFrames = frames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(frames);
    }
    out.hasResume = hasSavedResume(data, level);
}

// The best replay of a level from its start, on the water steps it was made on.
int watchBest(Game& game, int32_t level, void* user) {
    GameData& data = dataOf(user);
    std::vector<ScriptRun> moves;
    int64_t frames = 0, keys = 0;
    if (!bestReplay(data, level, frames, keys, &moves)) return 0;
    std::string text, error;
    ReplayRecord rec;
    int32_t water = 0;
    if (readPlayerFile(replayName(level, true).c_str(), kMaxScriptBytes + 4096, text, error) &&
        parseReplay(text, "best", rec, error) && rec.water > 0)
        water = 1;
    return startWatching(game, data, level, moves, water);
}

}  // namespace

void connectSession(Screens& s, GameData& data) {
    s.hooks.user = &data;
    s.hooks.moves = [](const Game&, void* user) { return currentMoves(dataOf(user)); };
    s.hooks.frames = [](const Game&, void* user) { return currentFrames(dataOf(user)); };
    s.hooks.result = keptResult;
    s.hooks.watch = watchBest;
    // Undo and redo keep their own keys (the session acts on them); the list resumes a level with
    // a saved game by itself when it starts it.
}

}  // namespace bd
