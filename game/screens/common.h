// What the player's screens share: reading their keys and taps, the words for an action's keys,
// what is known of a level, and where a cell of the map lies on the screen. For the screens'
// own files (game/screens/); the rest of the game sees game/screens.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "game/language.h"
#include "game/level_set.h"
#include "game/screens.h"
#include "game/text.h"

namespace bd::screens {

// The direction pad's buttons as the player sees them on the screen (the desktop hands the game
// these for its arrows whichever way the picture is turned).
inline constexpr int kSeenLeft = 38, kSeenUp = 39, kSeenRight = 40, kSeenDown = 37;

// A key's press, taken (1 when it was pressed); either of two.
bool pressed(Game& game, int code);
bool pressedEither(Game& game, int a, int b);

// The screens' text reads upright in a window that shows a reversed screen turned over.
int32_t turnedFor(const Game& game, const Screens& s);
Ink inkFor(const Game& game, const Screens& s, BackBuffer& back);

// The names of an action's keys, "R or Backspace"; the first of them, for the short hints.
// (joined by the player's word for "or" unless `joiner` is given).
void keysOf(const Screens& s, int32_t action, char* out, size_t room, const char* joiner = nullptr);
const char* firstKey(const Screens& s, int32_t action, const char* fallback);

// What the session keeps about every level, read once when the list opens or a card shows
// (the files behind it are not read again for every picture); a level's result as the list and
// the card show it, merged with what this run has seen; its title ("" where unknown).
void readKeptResults(Screens& s);
LevelResult resultOf(const Screens& s, int32_t level);
const char* titleOf(const Screens& s, int32_t level);

// The level list's rows: the levels played (the main set's, or those of the player's own set
// that load), then the sources of that set that do not load (`unloaded`, k from 0: nullptr past
// the last), then "My levels" with the game's session (the row listCount).
int32_t levelCount(const Screens& s);
const LevelSetEntry* unloaded(const Screens& s, int32_t k);
int32_t listCount(const Screens& s);

// The moves and frames of the level in play, as the session's history counts them (or the
// screens themselves without a session).
int32_t movesOf(const Game& game, const Screens& s);
int32_t framesOf(const Game& game, const Screens& s);

// The card offers the best replay of the level just finished.
inline bool offersReplay(const Screens& s) { return s.session != nullptr || s.offerReplay != 0; }

// The player asked for reduced motion: nothing of the screens fades or slides.
inline bool reducedMotion(const Screens& s) { return s.settings != nullptr && s.settings->reducedMotion != 0; }

// A screen's line of keys at its foot, small and dim, centred on the screen: wrapped to as many
// lines (at most three) as it needs, the last with its baseline at `lastBase`. Returns the top of
// its first line.
int32_t drawFoot(const Ink& ink, const char* text, int32_t lastBase, int32_t centre = 160, int32_t width = 296);

// The settings changed: into effect and into their file.
void changed(Screens& s);

// A tap on an open screen, taken, in the screen's own coordinates; 0 when there is none.
int tapOf(Game& game, const Screens& s, int32_t& x, int32_t& y);

// Where a cell of the map lies on the screen, and whether a rectangle of the screen as the player
// reads it would cover the hero or a way out.
struct Rect {
    int32_t x, y, w, h;
};
Rect cellRect(const Game& game, int32_t cx, int32_t cy);
bool overlaps(const Rect& a, const Rect& b);
bool coversWhatMatters(const Game& game, const Ink& ink, Rect r);

}  // namespace bd::screens
