// Watching a replay: the game plays a script by itself, at 1, 2, 4 or 8 times the speed of
// play, with pause and single steps; any key of play (a direction, undo, redo, restart) leaves
// the playback and plays on from there.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "session/script.h"

namespace bd {

// Its keys are the kKeyWatch* codes of game/controls.h.

// Starts level `level` afresh (on the water parity `water`, 0 even or 1 odd) and plays the moves
// from its first frame. 0 (nothing changes) when the level has not been reached.
int startWatching(Game& game, GameData& data, int32_t level, const std::vector<ScriptRun>& moves, int32_t water);
inline bool watching(const GameData& data) { return data.watch.on != 0; }

// Once a pass, before the controls: the playback's own keys; a key of play ends the playback
// (and is then played as usual). 1 when a key of its own asks for a frame at once.
int watchKeys(Game& game, GameData& data);

// Before the frame's phase update: the playback's input for this frame, as the key would have
// given it. 0 when the playback gives no frame now (it is paused): the frame then shows the
// level as it stands.
int feedWatchFrame(Game& game, GameData& data);

// Milliseconds between timed frames: faster while a replay plays fast.
uint32_t framePeriod(const GameData& data);

}  // namespace bd
