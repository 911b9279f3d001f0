// The player's screens around the game's own phases: the level list, help, pause and settings
// (while one of them is open the world stands still), and what is drawn over a level in play:
// its title and note, the moves and time, the whole map while Tab is held, and the card between
// a finished level and the next. Each has a file of its own in game/screens/.
//
// They listen to keys of their own (codes the handheld never sends) and otherwise only look at
// the handheld's keys: a game played with the handheld's keys alone runs exactly as it would
// without them, frame for frame. The card shows over the next level, which starts as it always
// did; any key puts it away, and the previous-level key plays the finished level again.
#pragma once

#include <cstdint>

#include "game/controls.h"
#include "game/level_text.h"
#include "game/settings.h"
#include "gfx/draw.h"
#include "platform/api/platform.h"
#include "world/state.h"

namespace bd {

struct GameData;

// The game's codes for the actions the handheld has no button for (chosen apart from the
// handheld's 37..40, 193..197 and 209..212, and from undo and redo in game/controls.h).
inline constexpr int kKeyLevelList = 76;
inline constexpr int kKeyHelp = 112;
inline constexpr int kKeyPause = 19;
inline constexpr int kKeyInfo = 73;
inline constexpr int kKeyMute = 77;
inline constexpr int kKeyWholeMap = 9;
inline constexpr int kKeyHint = 72;
inline constexpr int kKeySettings = 113;
inline constexpr int kKeyWatch = kKeyWatchBest;  // watch the best replay (game/controls.h)
// Back: closes what is open (a screen, the card, the note, the touch menu); in play it pauses.
inline constexpr int kKeyBack = 27;

enum ScreenKind : int32_t { ScreenNone = 0, ScreenLevelList, ScreenHelp, ScreenPause, ScreenSettings, ScreenEditor };

// What the player has done in a level, for the list and the card.
struct LevelResult {
    int32_t finished;
    int32_t bestMoves;    // 0: none known
    int32_t bestFrames;   // time in frames of play (ten a second)
    int32_t hasResume;    // a game in progress is saved for it
};

inline constexpr int32_t kCaptionFrames = 90;  // a note fades after about nine seconds
inline constexpr int32_t kTitleFrames = 30;

struct Screens {
    int32_t open;          // ScreenKind
    int32_t backTo;        // where Escape goes back to from the open screen (the pause menu, or none)
    int32_t selected;      // the highlighted row
    int32_t top;           // the first row shown of a long list
    int32_t capture;       // settings: a key is awaited for row `selected`, slot capture - 1
    int32_t slot;          // settings: the key slot (0 or 1) chosen on a key row
    int32_t dirty;         // the open screen must be drawn again
    uint32_t lastDrawn;    // when it was drawn last

    // The level in play.
    int32_t statLevel;
    int32_t moves;
    int32_t frames;
    int32_t captionFrames;  // the note's frames left (0: hidden)
    int32_t titleFrames;
    int32_t bannerRow;      // the row the level's banner is drawn on (of its glyphs' height); -1 none
    int32_t bannerGlyphH;   // that height
    int32_t byTouch;        // the player's last input was a tap or a button, not a key: texts speak of those
    int32_t noSoundDevice;  // the front end plays without sound, having no device

    // The card of the level just finished.
    int32_t card;
    int32_t cardLevel;
    int32_t cardMoves;
    int32_t cardFrames;
    int32_t cardNewBest;
    int32_t cardCanWatch;   // a best replay of the level is there to watch
    int32_t cardNotKept;    // the finish's replay could not be written
    int32_t cardPending;    // the card waits for the next frame to see where the game went

    LevelResult results[kLevelCount];  // what this run has seen
    LevelResult kept[kLevelCount];     // what the session keeps, read when the list opens
    int32_t turnedOver;     // the window shows the turned-over picture as it stands
    int32_t lastLandscape;  // lastFrame holds a frame of play

    Settings* settings;                  // nullptr: no settings screen
    void (*settingsChanged)(void* user); // applies and saves them
    void* settingsUser;
    const LevelTexts* texts;             // nullptr: levels by number only
    // The game's session (its history, replay and resume files: game/screens/session.h);
    // nullptr: the screens count the moves themselves and know no kept results (the tools).
    GameData* session;
    int32_t offerReplay;                 // the card offers the best replay even without a session

    struct EditorRun* editor = nullptr;  // the level editor (game/editor.h), once it has opened
    // The last line said for a screen reader (the page writes it into a live region): the note as
    // it shows, the lines and hints told, the open screen's chosen entry, the touch menu's buttons.
    char spoken[480];
    int32_t spokenCount;     // grows with every line said
    int32_t saidOpen;        // the screen and entry said last, the touch menu said open
    int32_t saidSelected;
    int32_t saidMenu;
    int32_t saidPicture;     // the picture said last, plus one (0: none)
    char saidHint[96];

    BackBuffer lastFrame;    // the last frame shown, behind an open screen
    BackBuffer cardPicture;  // the finished level's last frame, behind the card
};

// The screens reach the game's own session (its history, replay and resume files).
void connectSession(Screens& s, GameData& data);

// Everything closed and counted from zero; keeps the settings, texts and session.
void resetScreens(Screens& s);

// Called by the frame loop before the handheld's keys are read: acts on the screens' own keys
// and, while a screen is open, on every key, drawing it. 1 when a screen is open (the loop's
// frame does not run), else 0.
int screensBeforeKeys(Game& game, GameData& data, Screens& s);
// The row the banner is drawn on in this frame (-1: none): where the handheld draws it without
// the screens; with them, off the map's objects (placed in the first frame of a level), and gone
// at the first key.
int32_t bannerRowFor(const Game& game, Screens* s, const SpriteBank& bank);
// After the handheld's keys were read: counts an accepted move.
void screensAfterKeys(Game& game, Screens& s, int keyActed);
// Around the loop's frame: before updatePhase, after it, and after the frame is composed (the
// overlays are drawn here, before the touch menu).
struct FrameWatch {
    int32_t starting;       // a level request was waiting for the phase update
    int32_t advanceBefore;  // an advance was still asked for after it (not the hero's doing)
};
FrameWatch screensFrameStart(const Game& game);
void screensAfterPhase(Game& game, Screens& s, FrameWatch& w);
void screensAfterCompose(Game& game, GameData& data, Screens& s, const FrameWatch& w);
// A level has just started (counted from zero, its title and note shown).
void screensLevelStarted(const Game& game, Screens& s);
// A picture has been drawn into the back buffer: what the screens write over it (and say of it
// for a screen reader, once as it comes).
void screensOverPicture(const Game& game, GameData& data, Screens& s);
// After the touch menu: keeps the frame for what is drawn behind a screen.
void screensBeforeDisplay(const Game& game, const BackBuffer& back, Screens& s);
// The window lost the focus: a level in play pauses.
void screensFocusLost(Game& game, Screens& s);

// The settings screen waits for a key to bind: the input map hands it the desktop key (instead
// of its action). 1 when it was taken.
int screensCaptureKey(Screens& s, int32_t vk);

// Opens a screen (ScreenNone closes), as its key does.
void openScreen(Game& game, Screens& s, int32_t kind);

// A line for a screen reader (see Screens::spoken): said once, as it comes.
void screensSay(Screens& s, const char* text);
// The hint as it stands, for a screen reader: said when it changes ("" says nothing).
void screensSayHint(Screens& s, const char* text);

// The frames of play as the status strip shows them: "m:ss".
void formatTime(int32_t frames, char* out, int32_t room);

}  // namespace bd
