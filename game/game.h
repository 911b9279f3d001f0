// The game's top level: loading at start-up, the phases, and the frame loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/compose.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprites.h"
#include "game/input_map.h"
#include "platform/api/platform.h"
#include "session/history.h"
#include "session/records.h"
#include "world/state.h"

namespace bd {

struct Screens;

// A replay being watched (game/watch.h).
struct Watch {
    int32_t on;
    int32_t speed;        // 1, 2, 4 or 8
    int32_t paused;
    int32_t stepOnce;     // one frame while paused
    std::vector<ScriptMove> moves;
    size_t next;
    int32_t borrowed;     // the line of play since the level started came from a script: no replay of it
};

// What the game loads once at the start (initGame) and only reads after it.
struct LevelSet;

struct LoadedData {
    LevelTable levels;
    // The levels played: all of the main set, or those of a set of the player's own (--levels)
    // that load, which `ownSet` then holds, with those that do not and the solutions beside them.
    int32_t levelCount = kLevelCount;
    const LevelSet* ownSet = nullptr;
    SpriteBank sprites;
    std::string levelTitles[kLevelCount];  // for the replays' headers; empty where unknown
};

// What lives beside the `Game` record for the whole run: the loaded data, and the state of play
// that is not the simulation's (the history, the player's files, the replay watched, the view
// for the front end, the screens and hints). Too large for the stack: keep it static or on the
// heap.
struct GameData {
    LoadedData loaded;
    BackBuffer back;
    DisplayWriter writeDisplay;  // chosen once before the first frame; nullptr draws nowhere
    int32_t saveProgressOn;      // 0 for the tools: they never touch the player's files
    int32_t quitSequenceDone;    // the window's quit sequence has run
    History history;             // of the level in play
    ResumeRecord resume;         // the level left in the middle last time, while resumeLoaded
    int32_t resumeLoaded;
    int32_t resumeSavedAt;       // frame count at the last write of the resume file
    size_t resumeSavedFrames;    // the history's log length then
    Watch watch;
    // Called at the end of every frame, after the display writer and before the frame's sound
    // requests go to the mixer (the tools read the frame here).
    void (*afterFrame)(const Game& game, const GameData& data, void* user);
    void* afterFrameUser;
    // Called at the start of every pass of the frame loop, before its event (the desktop's live
    // reload of a set's folder looks here); nullptr for none.
    void (*beforePass)(Game& game, GameData& data, void* user) = nullptr;
    void* beforePassUser = nullptr;
    // A line for the player about something that went wrong with his files (progress that could
    // not be saved, a resume file that was set aside) goes into the view, and the platform
    // writes it where it can (stderr, the window's title). The game also shows it over the
    // picture for a few seconds (toldLine, toldFrames). Say it through tellPlayer.
    PanelView view;
    InputMap inputMap;
    int32_t progressUnsaved;  // the last save failed: said once, until a save works again
    int32_t playFileUnsaved = 0;  // the last write of the resume or a replay file failed: likewise
    int32_t replayUnsaved = 0;    // the replay of the last finish could not be written
    char toldLine[192] = {};
    int32_t toldFrames = 0;   // left to show it (0: nothing shown)
    // The player's screens around the game (game/screens.h); nullptr plays the handheld's game
    // alone, as the tools do.
    Screens* screens;
    struct GameHints* hints;  // nullptr: no hints (the tools)
};

inline constexpr int32_t kToldFrames = 60;  // about six seconds

// Tells the player `line`: through the platform's notice and over the picture.
void tellPlayer(GameData& data, const char* line);
// Only through the platform's notice.
void noticeToPlatform(GameData& data, const char* line);

// The back buffer onto the panel: the view (how the front end turns and fits it) handed over,
// then the display writer.
void showFrame(const Game& game, GameData& data);
// How the front end turns the panel: landscape while a level is played (phase 0) or one of the
// player's screens is open, else the portrait pictures. The landscape view is always SideLeft:
// with the screen reversed the display writers turn the picture the other way, and the window
// shows it as it stands, turned over, as on the handheld held the wrong way round.
ViewTurn viewTurnFor(int32_t phase, int32_t screenFlipped, int32_t screenOpen = 0);

// The settings changed (the keys, the fit, full screen): the view again, as it is now.
void showViewAgain(GameData& data);

// Loads sounds, levels, pictures and progress, in that order; the first failure stops the rest
// and returns 0. A loader that raised the quit request (a sprite too wide for the screen) fails
// the start too. On success the game waits for its first frame (`Starting`) and returns 1.
int initGame(Game& game, GameData& data);

// The state that initGame leaves once everything is loaded: level 0, no requests, the given
// highest level, `Starting`, title picture, no map.
void openGame(Game& game, int32_t highestLevel);

// Once at the start of every frame: phase changes, level advance and restart, saving progress.
void updatePhase(Game& game, GameData& data);

// What the player can ask of the level's history from anywhere in the game (keys, buttons):
// the next frame of play undoes the last step, redoes the last undo, or restarts the level (a
// step of the history, which undo takes back).
void requestUndo(Game& game);
void requestRedo(Game& game);
void requestRestart(Game& game);
// Direction keys on the current line of play, and its frames since the level started.
int32_t currentMoves(const GameData& data);
int64_t currentFrames(const GameData& data);
// The attempt as the player counts it (the strip, the card, the list, the replay's header): the
// moves since the last restart that moved something, and the clock since its first key.
int32_t attemptMoves(const GameData& data);
int64_t attemptTime(const GameData& data);

// One frame of the level in play, with its history: undo, redo, or stepFrame and the record of
// it (and the replays when it finishes the level).
void playLevelFrame(Game& game, GameData& data);

enum PassResult : int {
    PassQuit = 0,   // the platform's quit event arrived: the loop ends
    PassEvent = 1,  // an event was handed to the window
    PassIdle = 2,   // no frame was due
    PassFrame = 3,  // a frame ran
};

// One pass of the frame loop.
int framePass(Game& game, GameData& data);

// Runs passes until the platform's quit event; returns the exit code (0).
int runFrameLoop(Game& game, GameData& data);

// A frame runs when more than this many milliseconds have passed since the last one.
inline constexpr uint32_t kFramePeriodMs = 100;

}  // namespace bd
