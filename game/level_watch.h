// Live reload of a level set of the player's own (`--levels DIR --watch-files`): a source of the
// set that changes on disk is read again at once and takes the place of the old one; the player
// keeps his place in the list, and the level in play, when it is the one that changed, starts
// again as it now is. A source that no longer loads is told with its one-line reason and the
// last good version stays. Linux is told of changes by inotify; elsewhere the sources' times and
// sizes are looked at now and then (a cheap poll). Sources added to the folder or taken away
// count from the next start of the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/level_set.h"
#include "game/level_text.h"

namespace bd {

struct Game;
struct GameData;

class LevelWatch {
public:
    // Watches the sources of `set` (its folder); nothing is read yet.
    explicit LevelWatch(const LevelSet& set);
    ~LevelWatch();
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    // The entries of the set (indexes into set.levels) whose file changed since the last call;
    // never waits. `nowMs` paces the poll where there is no inotify.
    std::vector<size_t> changed(uint32_t nowMs);

    bool usesInotify() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the changed sources again into the set, the game's level table and the levels' texts.
// Returns the lines told to the player (one per source: reloaded, or why it was kept as it was).
std::vector<std::string> reloadLevels(Game& game, GameData& data, LevelSet& set, LevelTexts& texts,
                                      const std::vector<size_t>& changed);

}  // namespace bd
