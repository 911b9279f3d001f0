// The game of one run as the front ends' entry points start and run it (Linux, Windows and the
// page alike): the player's settings and their file, the sound volume, the player's screens with
// the levels' texts, --watch, the hints, the frame loop. Plain calls: a front end sees neither
// the game's records nor a screen nor a setting.
#pragma once

#include <cstdint>

#include "platform/desktop/options.h"

namespace bd::shell {

// Before the window opens: the data folder's root and the settings file under the command
// line's values (the file's problems said through `say`, the defaults then). 1 when the
// settings want the whole screen.
int prepareGame(const Options& options, void (*say)(const char* line));

// Loads the game (sounds, levels, pictures, progress), then the display writer, the screens and
// --watch. Started, or 0 with one line of reason in `error`: `deviceError` gives the audio
// layer's last reason and `folderHint` says how a missing data folder is put in place.
enum class GameStart : int { Started, Failed, WatchRefused };
GameStart startGame(const Options& options, const char* (*deviceError)(), const char* folderHint, char* error,
                    int room);

// The front end found no sound device and plays without sound: the settings screen says so.
void setNoSoundDevice(int none);

// The front end is a touch screen (a phone's page): until a key is pressed the texts speak of
// taps and buttons, from the title on.
void setTouchScreen();

// The last line the screens said for a screen reader (UTF-8): the note, the lines and hints told,
// the menus' entries; `count` grows with every new line.
const char* spokenLine(int32_t& count);

// The frame loop with the hints' workers beside it, until the quit event; the exit code.
int runGame();

// One pass of the loop for a front end that drives it pass by pass (the page): the game's
// PassResult (0 quit, 1 event, 2 idle, 3 frame).
int passGame();

// The level in play into the resume file now (a page that is closing).
void saveResumeNow();

// A level's share code from outside the game (the page's link after '#', a paste event):
// played at once (`edit` 0) or opened in the editor (1). 0 with the one-line refusal in `error`
// ("character 12: ...") when it is no code of ours; the code is untrusted and read strictly.
int openCode(const char* code, int edit, char* error, int room);

// The level editor on the list of the player's own levels (as "My levels" in the level list
// opens it; the page's own button). 0 when there are no screens, or the editor's level is being
// played.
int openLevelEditor();

// ---- the page's game: the same run, started as a browser page has it ---------------------
// The data folder under `root` (the page has put the files there) and the settings the page
// keeps, then the game as startGame loads it. 1 when started; 0 with one line for the page in
// `error`, naming the first file that stopped the start.
int startPageGame(const char* root, void (*say)(const char* line), char* error, int room);

// The game as the page and its tests see it, into out[0..8]: phase, picture, level, highest
// level, hero x, hero y, frame count, menu open, screen reversed.
void gameState(int32_t* out);

// The player's folder under `root` (ending in '/'), into out (kPathMax bytes).
void userFolderUnder(const char* root, char* out);

// The level a stored progress file holds; 0 when it does not add up.
int32_t progressLevelOf(const uint8_t* bytes, int32_t size);

// Whatever the start left open (the wave output of a start that failed).
void endGame();

}  // namespace bd::shell
