// Hints in the game: the H key (or the touch menu's Hint) asks the solver for the way on from
// where the hero stands; while it works the map says "searching", then an arrow points the
// hero's next step (after a wait, if the way on needs one: solver/hint.h), or the game says that the
// level can no longer be finished and offers undo or a restart. A small light can also tell,
// after every move, whether the level can still be finished (a setting, off by default).
//
// The ways known to finish the level in play, at which the hints' searches stop: the level's
// solution that came with the game's data (SolutionNN.txt in the data folder, a plain script)
// and the player's best replay of it.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/draw.h"
#include "solver/hint.h"
#include "world/state.h"

namespace bd {

struct GameHints {
    solver::HintService asked;      // what H asks
    // The "still finishable" light's own questions, under a smaller budget: it asks after
    // every move (without threads, where each question holds up the frames, a small one).
    solver::HintService light{solver::HintBudget{1, 128ull << 20, BD_HINT_THREADS ? 1000000u : 20000u}};
    int32_t shown = 0;              // an answer to H is on the map
    int32_t lightOn = 0;            // the light is shown (the setting; off by default)
    int32_t level = -1;             // the level the answers belong to
    int32_t askedAt = 0;            // the frame count when H asked (or last asked again)
    int32_t lightAskedAt = 0;       // and when the light did
    int32_t knownLevel = -1;        // the level whose known ways the services have
};

struct GameData;

// The data file of the level's solution ("Solution07.txt").
std::string solutionFileName(int32_t level);

// Once per pass of the frame loop: a level just begun hands its known ways to the hints, the
// light follows its setting, an answer the world has run past (its waiting is over and the key
// was not pressed) is asked again from where things now stand, and a notice about a known way
// that was set aside goes to the player.
void hintsForPlay(GameHints& hints, const Game& game, GameData& data);

// Asks for a hint from the state in play (in the Playing phase only). The form of the screens'
// hooks: `user` is the GameHints. 1 when it asked.
int requestHint(Game& game, void* user);

// What the player sees of the hint now (for a touch-menu button or a test).
solver::Hint hintState(const GameHints& hints);

// A move was made, or the level started again or changed: the hint on the map is out of date;
// the light asks again.
void hintsAfterMove(GameHints& hints, const Game& game);

// Draws the arrow, the notice and the light over the frame of play; the notice reads upright in
// a window that shows the turned-over picture (`turned`). With the touch menu open over the frame
// (`besideMenu`) the notice goes into the column left of its buttons, which would hide it.
void drawHints(const Game& game, const GameHints& hints, BackBuffer& back, int32_t turned = 0, int32_t besideMenu = 0);

// The hint on the map in words, for a screen reader ("Hint: right", or the notice); "" when none
// is shown.
std::string hintSpoken(const Game& game, const GameHints& hints);

// The notice for a state of the hint ("Wait 1.5 s, then" when the way on needs a wait first),
// or empty for none.
std::string hintNotice(const solver::Hint& hint);
// That line across the top of the picture, each of its lines on a strip of its own.
void drawHintNotice(BackBuffer& back, const std::string& text, int32_t turned, int32_t besideMenu = 0);

}  // namespace bd
