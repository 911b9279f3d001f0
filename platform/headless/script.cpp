/*
 * Plays a script one move at a time through framePass, with pushed key events and a set clock in
 * place of a player. runScriptMove empties the queue before it starts, so a move begins with
 * nothing left over from the one before.
 */
#include "platform/headless/script.h"

#include "game/controls.h"
#include "platform/headless/clock_events.h"

namespace bd::headless {

int32_t directionKey(const Game& game, int32_t direction) {
    // The second row serves a flipped screen, where both axes turn round: direction 1 is kKeyDown
    // in the first row and kKeyUp in the second. The caller keeps direction within 0..4.
    static constexpr int32_t kKeys[2][5] = {
        {0, kKeyDown, kKeyUp, kKeyRight, kKeyLeft},
        {0, kKeyUp, kKeyDown, kKeyLeft, kKeyRight},
    };
    return kKeys[game.screenFlipped ? 1 : 0][direction];
}

int drainEvents(Game& game, GameData& data) {
    while (pendingEvents() > 0)
        if (framePass(game, data) == PassQuit) return 0;
    return 1;
}

int runScriptMove(Game& game, GameData& data, ScriptMove move) {
    if (!drainEvents(game, data)) return StepQuit;
    int32_t key = 0;
    if (isDirection(move)) key = directionKey(game, move);
    if (move == kMoveUndo) key = kKeyUndo;
    if (move == kMoveRedo) key = kKeyRedo;
    if (move == kMoveRestart) key = kKeyRestart;
    int pass;
    if (key != 0) {
        pushKey(EventKind::CodeDown, key);
        if (!drainEvents(game, data)) return StepQuit;
        pass = framePass(game, data);
        pushKey(EventKind::CodeUp, key);
        if (pass != PassQuit && !drainEvents(game, data)) return StepQuit;
    } else {
        if (game.loop.frameCount > 0) {
            // Just past the moment the next frame is due; the clock never goes back.
            uint32_t due = game.loop.nextFrameTime + 1;
            // The signed difference survives the clock's wrap: due 5 at tick 4294967290 gives 11,
            // so the clock moves.
            if (static_cast<int32_t>(due - platformTicks()) > 0) setTicks(due);
        }
        pass = framePass(game, data);
    }
    if (pass == PassQuit) return StepQuit;
    return pass == PassFrame ? StepFrame : StepNoFrame;
}

}  // namespace bd::headless
