// A designer's live reload of a set of the player's own (`--levels DIR --watch-files`): the
// folder read again when something in it changed, and what changed put into the game at once.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "game/level_set.h"
#include "game/level_text.h"

namespace bd {

// Reads the set's folder again. A source that no longer loads, or is gone from the folder,
// keeps the version that last loaded (its entry stays loaded, with the reason); one that loads
// again, or for the first time, takes its place in the order of the names. `said` gets a line
// for every source whose state changed ("a.txt: reloaded", or its reason). 1 when what the game
// plays changed (a map, a title or note, a solution, the order); 0 with the set as it was when
// nothing did, or when the folder cannot be read at all (its reason in `said`).
int rereadLevelSet(LevelSet& set, std::vector<std::string>& said);

// The titles and notes of the set's levels that load, as the screens show them (printable
// ASCII, cut to their room), and the titles for the replays' headers.
void levelSetTexts(const LevelSet& set, LevelTexts& texts, LoadedData& loaded);

// The set's folder read again and put into the game: the level table, the titles and notes
// (into `texts` when the screens show them), each line of what changed told to the player, and
// the level in play started afresh when its map changed or it moved in the order (the player's
// place is the file's name, not its number). 1 when the levels changed.
int reloadOwnSet(Game& game, GameData& data, LevelSet& set, LevelTexts* texts);

}  // namespace bd
