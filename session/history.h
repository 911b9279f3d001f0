// The history of the level in play: every frame's input since the level started, snapshots of
// the game now and then (keyframes), and the redo list. Undo and redo put the game back exactly
// as it was, by taking the nearest keyframe and running the inputs after it through stepFrame
// again; so a history of many moves costs little memory and every state it gives is one that
// really was.
//
// A step of the history is a direction key or a restart. Undo returns to the state just before
// the last step's frame; redo returns to the state at the moment of the undo it reverses; a new
// step after an undo drops the redo list. Frames of undo and redo run no step of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "session/script.h"
#include "world/state.h"

namespace bd {

// What undo puts back: the whole simulation of the level in play (map, records, water, rule
// state, hero, camera, banner, what the frame showed). Not the loop, the keys, the progress
// record, the screen's turn or the menu: those belong to the player's session, not the level.
struct Snapshot {
    World world;
    Water water;
    WorldTickState tick;
    Hero hero;
    Camera camera;
    Banner banner;
    FrameShown shown;
};

Snapshot takeSnapshot(const Game& game);
void putSnapshot(Game& game, const Snapshot& snapshot);

// A keyframe is taken before a step once this many steps, or this many frames, have passed
// since the last one: no undo or redo runs more frames than that again.
inline constexpr uint32_t kKeyframeSteps = 32;
inline constexpr uint32_t kKeyframeFrames = 128;
// Every 16th keyframe is kept whole; those between keep only the bytes in which they differ from
// it (consecutive states of a level differ in few), so a long history stays small.
inline constexpr uint32_t kWholeKeyframeEvery = 16;

struct History {
    const LevelTable* levels = nullptr;
    int32_t level = -1;             // the level whose history this is; -1 while there is none
    int32_t startWater = 0;         // water steps before the level started, even 0 or odd 1
    int32_t startSubmerged = 0;     // the hero's under-water count at the level's start

    std::vector<ScriptMove> path;   // the frames of the line of play that led here: waits, keys, restarts
    std::vector<uint32_t> steps;    // where in path the keys and restarts are
    std::vector<uint8_t> moved;     // for each step: a direction key that moved something
    int32_t directions = 0;         // how many of those steps are direction keys

    // The attempt's clock, in frames: it starts with the first direction key after the level's
    // start or the last restart, and counts every frame of play from there, undo and redo
    // included (an undo never takes time back); a restart sets it to zero and stops it until the
    // next key. Undoing the restart brings the clock of the attempt before it back, with the time
    // since added. While `clockHeld` (a note over the level) it stands still.
    int64_t clock = 0;
    int32_t clockRunning = 0;
    int32_t clockHeld = 0;
    std::vector<int64_t> clockAtRestart;  // for each restart on the path: the clock it stopped

    struct Keyframe {
        uint32_t pos;               // the state before path[pos]
        uint32_t step;              // steps before it
        uint32_t whole;             // index in wholes of the state it is told against
        std::vector<uint8_t> delta; // where it differs from that state (empty: it is that state)
    };
    std::vector<Keyframe> keyframes;  // keyframes[0] is the level's start
    std::vector<Snapshot> wholes;

    struct Redo {
        uint32_t cut;                   // path length after the undo
        uint8_t moved;                  // the step undone moved something
        std::vector<ScriptMove> frames; // what the undo took off the path: the step and its waits
        bool hasEnd;                    // the state at the undo is kept (a long stretch to replay)
        std::vector<uint8_t> end;       // as the bytes in which it differs from the state at cut
    };
    std::vector<Redo> redo;

    std::vector<ScriptMove> log;    // every frame since the level started, undo and redo included
    Snapshot now;                   // the state at the end of the last frame
    uint64_t rebuilt = 0;           // frames run again by undo and redo so far
};

// A new history for the level just started; `game` is its state before its first frame.
void historyBegin(History& history, const Game& game, const LevelTable& levels, int32_t level);
// No level in play any more (its last frame, the end picture).
void historyEnd(History& history);
inline bool historyActive(const History& history) { return history.level >= 0; }

// Records a frame that stepFrame ran: a wait, a direction key, or a restart of the level.
void historyRecord(History& history, const Game& game, ScriptMove move);

// Puts the game back to the state before the last step. 1 when there was one; 0 leaves the game
// as it is. Either way the frame is recorded in the log.
int historyUndo(History& history, Game& game);
// Returns to the state at the moment of the last undo. 1 when there was one to redo.
int historyRedo(History& history, Game& game);

// One frame of the level with its history, as the game plays it: a wait or a direction key runs
// stepFrame; a restart starts the level again and runs a frame; undo and redo as above.
void historyPlay(History& history, Game& game, ScriptMove move);

// Steps on the current line of play, and how many of them are direction keys.
inline size_t historySteps(const History& history) { return history.steps.size(); }
inline int32_t historyMoves(const History& history) { return history.directions; }
// Frames on the current line of play since the level started.
inline size_t historyFrames(const History& history) { return history.path.size(); }
// The moves of the attempt, as the player counts them: direction keys on the line of play since
// its last restart that moved something (a step, a push, a switch thrown); a key into a wall,
// which only turns the hero, is none.
int32_t historyAttemptMoves(const History& history);
// The attempt's clock (above).
inline int64_t historyClock(const History& history) { return history.clock; }
// Where the counted attempt starts on the line `line`: the first direction key after its last
// restart (line.size() when there is none). A replay is watched from there.
size_t attemptStart(const std::vector<ScriptMove>& line);

// Whether the direction key that led from `before` to `after` moved something (a step, a push, a
// switch thrown): compared with the same frame run without the key.
bool keyMovedSomething(const Snapshot& before, const Game& after);

// The line of play for a replay: a script that, played from a fresh start of the level with the
// water steps `water` (0 even, 1 odd) before it, gives the same frames and finishes where it
// finished. From the last restart (its frame a plain first frame) when that plays the same from
// a fresh start; else, since a restart keeps the water as the level left it, from the level's
// start with the restarts in it.
std::vector<ScriptMove> historyLine(const History& history, const Game& game, int32_t& water);

// Bytes the history holds (its vectors' room, the snapshots included).
size_t historyBytes(const History& history);

}  // namespace bd
