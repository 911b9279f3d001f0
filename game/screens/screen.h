// The small interface every one of the player's screens offers (the level list, help, pause,
// settings): the frame asks the open screen, in one place (screensBeforeKeys), what its keys do
// and how it looks.
#pragma once

#include <cstdint>

#include "game/screens/common.h"

namespace bd::screens {

struct Screen {
    void (*open)(Game& game, Screens& s);                             // as it opens; nullptr: nothing
    void (*keys)(Game& game, Screens& s);                             // its keys and taps while open
    void (*draw)(const Game& game, const Screens& s, const Ink& ink); // over the dimmed frame
    void (*close)(Screens& s);                                        // as it closes; nullptr: nothing
};

extern const Screen kLevelListScreen;
extern const Screen kHelpScreen;
extern const Screen kPauseScreen;
extern const Screen kSettingsScreen;
extern const Screen kEditorScreen;

// The screen of a ScreenKind; nullptr for ScreenNone.
const Screen* screenFor(int32_t kind);

// The overlays drawn over a level in play (each in a file of its own): the card between a
// finished level and the next, the whole map while its key is held, the title under the banner,
// the level's note, the line told to the player, and the status strip.
void drawCard(GameData& data, Screens& s, const Ink& ink);
// The card's row (0 next level, 1 play again, 2 the replay) at a height of the screen; -1 none.
int32_t cardRowAt(int32_t y);
void drawWholeMap(const Game& game, GameData& data, const Ink& ink);
void drawTitlePlate(const Game& game, const Screens& s, const Ink& ink);
// The banner and the title under it on the row nearest the banner's own that covers nothing of
// the map but floor and wall (s.bannerRow; -1 when there is none).
void placeBanner(const Game& game, Screens& s, const SpriteBank& bank);
Rect drawCaption(const Game& game, const Screens& s, const Ink& ink);  // where the note went
// With the touch menu open the line goes into the column right of its buttons (`besideMenu`).
void drawTold(GameData& data, const Screens& s, const Ink& ink, const Rect& caption, bool besideMenu = false);
// The touch menu's close button, in the corner right of its buttons (a tap there, as anywhere
// off its buttons, closes it); where it went.
Rect drawMenuClose(const Ink& ink);
void drawStatus(const Game& game, const Screens& s, const Ink& ink, const Rect& caption);

// For a screen reader (game/screens/spoken.cpp): the open screen and its chosen entry, the
// level's note as it shows, the touch menu's buttons as it opens, the card of a finished level.
void sayOpenScreen(const Game& game, Screens& s);
void sayNote(const Game& game, Screens& s);
void sayTouchMenu(Screens& s);
void sayCard(Screens& s);
void sayPicture(const Game& game, Screens& s);  // the title, the controls, the end
// The note's heading ("Level 3 . Title"), and the line of keys or taps level 0 teaches ("" for
// other levels), as drawn and (the line) as said.
void noteHead(const Game& game, const Screens& s, char* out, size_t room);
void noteKeys(const Game& game, const Screens& s, char* out, size_t room);
// The pause menu's entries.
inline constexpr int32_t kPauseEntryCount = 7;
const char* pauseEntry(int32_t i);
// The level list's row that opens the player's own levels in the editor (-1: none).
int32_t myLevelsRow(const Screens& s);

// Over the title picture: "saved game" when a level left in the middle waits for the next key.
void drawOverTitle(const Game& game, GameData& data, const Screens& s);

// The settings screen's first rows (volume, sound, fit, full screen, the light, reduced motion,
// the language, the text size); then the keys.
inline constexpr int32_t kSettingValues = 8;

}  // namespace bd::screens
