// The whole simulation as plain records. One copy of `Game` is a snapshot: undo, replays,
// the level checker and the tests copy it freely, and several games can run side by side.
#pragma once

#include <cstdint>
#include <type_traits>

#include "world/objects.h"

namespace bd {

inline constexpr int kMapMaxWidth = 18;
inline constexpr int kMapMaxHeight = 13;
inline constexpr int kLayers = 3;
inline constexpr int kMapBytes = kMapMaxWidth * kMapMaxHeight * kLayers;  // 702
inline constexpr int kLevelCount = 51;

// Layer 0 ground, 1 middle, 2 top.
inline constexpr int kGround = 0;
inline constexpr int kMiddle = 1;
inline constexpr int kTop = 2;

// Byte of cell (x, y), layer k: the map is stored column by column.
inline constexpr int mapIndex(int x, int y, int k) { return x * 39 + y * 3 + k; }

// One record per layer of every cell.
struct CellState {
    int8_t tick;     // frames shown of the current animation frame
    int8_t frame;    // animation frame being shown
    int8_t flags;    // 1 running, 2 one-shot, 4 finished
    int8_t counter;  // a rule counter whose meaning depends on the object
};

// The map and its records, with the size of the level in play. Bytes outside the level are 0.
struct World {
    int8_t map[kMapBytes];
    CellState cells[kMapBytes];
    int32_t mapWidth;
    int32_t mapHeight;
};

// Water lives on a grid three times finer than the map.
inline constexpr int kSubCols = 54;
inline constexpr int kSubRows = 39;
inline constexpr int kSubCells = kSubCols * kSubRows;

// Flag byte of a sub-cell.
inline constexpr uint8_t kWaterFull = 1;
inline constexpr uint8_t kWaterOpen = 2;
inline constexpr uint8_t kWaterDrain = 4;
inline constexpr uint8_t kWaterSpare = 8;   // never set; carried along unchanged
inline constexpr uint8_t kWaterAgeUnit = 16;

struct WaterGrid {
    int32_t widthLimit;                 // 3 * width - 3
    int32_t heightLimit;                // 3 * height - 3
    uint8_t subcellFlags[kSubCells];    // sub-cell (col, row) is byte row * 54 + col
    uint8_t displayTiles[kSubCells];    // water tile 0..7 of each sub-cell
    uint8_t tileTable[32];              // tile for each 5-bit neighbour pattern
};

struct CellPos {
    int32_t x;
    int32_t y;
};

inline constexpr int kMaxSources = 10;
inline constexpr int kMaxDrains = 16;

// The grid together with its lists.
struct Water {
    WaterGrid grid;
    CellPos sources[kMaxSources];
    int32_t sourceCount;
    int32_t drainCount;
    CellPos drains[kMaxDrains];
    int32_t stepCounter;  // water steps since the program started; never reset
};

struct WorldTickState {
    int32_t tickCounter;   // calls since the last rule step
    int32_t switchOn;      // a thrown switch is running
    int32_t platesLoaded;  // every pressure plate carries 20 or more
    int32_t noBallLeft;    // no ball in the middle layer anywhere
};

struct Hero {
    int32_t heroCellX;          // where the rule step last saw the hero
    int32_t heroCellY;
    int32_t directionRequest;   // 0 none, 1 right, 2 left, 3 up, 4 down
    int32_t effortCountdown;    // frames the effort sprite is still drawn
    int32_t submergedCounter;   // paces the WATER sound; never reset by level set-up
};

struct Camera {
    int32_t camX;
    int32_t camY;
    int32_t minX;
    int32_t minY;
};

struct Banner {
    int32_t glyphs[16];
    int32_t glyphCount;
    int32_t bannerTicks;
};

enum GamePhase : int32_t {
    Playing = 0,
    Starting = 1,
    Picture = 2,
    Resume = 3,
};

struct Progress {
    int32_t level;           // 0..50 while playing, 51 after the last level, briefly -1
    int32_t advanceRequest;
    int32_t restartRequest;
    int32_t highestLevel;    // 0..51
};

struct InputState {
    int8_t keyPressed[256];
    int8_t keyHeld[256];
    int32_t stylusX;
    int32_t stylusY;
    int32_t stylusDown;
};

// Sounds asked for by the rules since the frame loop last handed them to the mixer, in call
// order. The rules never talk to the audio thread themselves.
inline constexpr int kMaxSoundRequests = 64;
struct SoundRequests {
    int32_t ids[kMaxSoundRequests];
    int32_t count;
    int32_t dropped;  // requests beyond the list's room (never expected in play)
};

// State of the frame loop itself.
struct LoopState {
    int32_t frameCount;
    uint32_t nextFrameTime;
};

// What the frame just run shows that its state no longer tells: how many effort sprites it draws
// (the countdown before the frame counted it down) and whether it draws the level banner. The
// drawing reads them, so a state put back by undo shows exactly the picture it first showed.
struct FrameShown {
    int32_t effort;
    int32_t banner;
};

// The inputs of the frame about to run that the level's history records: the direction key the
// controls took in this pass (1..4; 0 none), an undo or redo asked for (5, 6; 0 none), and what
// the phase update did to the level in this frame. Cleared by every frame.
struct FrameInput {
    int32_t key;
    int32_t command;
    int32_t started;    // a level started afresh (a new history)
    int32_t restarted;  // the level in play started again (a step of its history)
    int32_t resumed;    // the level came back as it was left: the frame shows it as it is
};

struct Game {
    World world;
    Water water;
    WorldTickState tick;
    Hero hero;
    Camera camera;
    Banner banner;
    Progress progress;
    int32_t phase;          // a GamePhase
    int32_t pictureIndex;   // 0 title, 1 second screen, 2 end picture
    InputState input;
    int32_t screenFlipped;
    int32_t menuShown;
    LoopState loop;
    SoundRequests sounds;
    FrameShown shown;
    FrameInput frameInput;
};

static_assert(std::is_trivially_copyable_v<Game>, "a copy of Game must be a snapshot");
static_assert(std::is_standard_layout_v<Game>);

// The 51 levels as read from the level file; read only after loading.
struct LevelRecord {
    int32_t width;
    int32_t height;
    int8_t cells[kMapBytes];  // packed: column x starts at byte x * height * 3
};

struct LevelTable {
    LevelRecord levels[kLevelCount];
};

}  // namespace bd
