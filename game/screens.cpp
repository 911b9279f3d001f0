#include "game/screens.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/game.h"
#include "game/text.h"
#include "game/window.h"
#include "platform/api/platform.h"
#include "world/datafolder.h"

namespace bd {

namespace {

// The direction pad's buttons as the player sees them on the screen (the desktop hands the game
// these for its arrows whichever way the picture is turned).
constexpr int kSeenLeft = 38, kSeenUp = 39, kSeenRight = 40, kSeenDown = 37;

constexpr int32_t kListRows = 12;
constexpr int32_t kRowHeight = 14;
constexpr int32_t kListTop = 38;

bool pressed(Game& game, int code) {
    InputState& in = game.input;
    if (!in.keyPressed[code]) return false;
    in.keyPressed[code] = 0;
    return true;
}

bool pressedEither(Game& game, int a, int b) {
    bool hit = pressed(game, a);
    return pressed(game, b) || hit;
}

int32_t turnedFor(const Game& game, const Screens& s) {
    return s.turnedOver && game.phase == Playing && game.screenFlipped ? 1 : 0;
}

Ink inkFor(const Game& game, const Screens& s, BackBuffer& back) { return Ink{&back, turnedFor(game, s)}; }

// The names of an action's keys, "R or Backspace".
void keysOf(const Screens& s, int32_t action, char* out, size_t room, const char* joiner = " or ") {
    out[0] = '\0';
    if (s.settings == nullptr) return;
    const char* a = keyLabel(s.settings->keys[action][0]);
    const char* b = keyLabel(s.settings->keys[action][1]);
    if (a != nullptr && b != nullptr) std::snprintf(out, room, "%s%s%s", a, joiner, b);
    else if (a != nullptr || b != nullptr) std::snprintf(out, room, "%s", a != nullptr ? a : b);
    else std::snprintf(out, room, "-");
}

// The first key of an action, for the short hints on the screens.
const char* firstKey(const Screens& s, int32_t action, const char* fallback) {
    if (s.settings == nullptr) return fallback;
    const char* a = keyLabel(s.settings->keys[action][0]);
    if (a == nullptr) a = keyLabel(s.settings->keys[action][1]);
    return a != nullptr ? a : fallback;
}

// What the session keeps about every level, read once when the list opens or a card shows
// (the files behind it are not read again for every picture).
void readKeptResults(Screens& s) {
    for (int32_t level = 0; level < kLevelCount; ++level) {
        s.kept[level] = LevelResult{};
        if (s.hooks.result != nullptr) s.hooks.result(level, s.kept[level], s.hooks.user);
    }
}

LevelResult resultOf(const Screens& s, int32_t level) {
    LevelResult r = s.results[level];
    if (s.hooks.result != nullptr) {
        const LevelResult& kept = s.kept[level];
        r.finished = r.finished || kept.finished;
        r.hasResume = kept.hasResume;
        if (kept.bestMoves > 0 && (r.bestMoves == 0 || kept.bestMoves < r.bestMoves)) r.bestMoves = kept.bestMoves;
        if (kept.bestFrames > 0 && (r.bestFrames == 0 || kept.bestFrames < r.bestFrames)) r.bestFrames = kept.bestFrames;
    }
    return r;
}

const char* titleOf(const Screens& s, int32_t level) {
    if (s.texts == nullptr || level < 0 || level >= kLevelCount) return "";
    return s.texts->title[level];
}

int32_t movesOf(const Game& game, const Screens& s) {
    return s.hooks.moves != nullptr ? s.hooks.moves(game, s.hooks.user) : s.moves;
}

int32_t framesOf(const Game& game, const Screens& s) {
    if (s.hooks.frames == nullptr) return s.frames;
    const int64_t f = s.hooks.frames(game, s.hooks.user);
    return f < 0 ? 0 : f > INT32_MAX ? INT32_MAX : static_cast<int32_t>(f);
}

// ---- the level list --------------------------------------------------------------------

int32_t listCount() { return kLevelCount; }

bool levelOpen(const Game& game, int32_t level) {
    // As the level keys allow: every level up to the highest reached.
    const int32_t highest = game.progress.highestLevel >= kLevelCount ? kLevelCount - 1 : game.progress.highestLevel;
    return level >= 0 && level <= highest;
}

void keepSelectedShown(Screens& s, int32_t rows) {
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + rows) s.top = s.selected - rows + 1;
    if (s.top < 0) s.top = 0;
}

void chooseLevel(Game& game, Screens& s, int32_t level) {
    if (!levelOpen(game, level)) return;
    s.open = ScreenNone;
    if (s.hooks.resume != nullptr && s.hooks.resume(game, level, s.hooks.user)) return;
    // As the level keys do it: one below, and the advance starts it.
    game.progress.level = level - 1;
    game.progress.advanceRequest = 1;
    game.progress.restartRequest = 0;
    game.phase = Playing;
}

void drawLockMark(const Ink& ink, int32_t x, int32_t y) {
    // A small padlock: a shackle over a body.
    fillRect(ink, x + 1, y - 8, 4, 1, colour::dim);
    fillRect(ink, x, y - 7, 1, 3, colour::dim);
    fillRect(ink, x + 5, y - 7, 1, 3, colour::dim);
    fillRect(ink, x - 1, y - 4, 8, 5, colour::dim);
    fillRect(ink, x + 2, y - 3, 2, 2, colour::slab);
}

void drawLevelList(const Game& game, const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, "Levels", colour::gold, Align::Centre);
    fillRect(ink, 120, 29, 80, 1, colour::goldDark);
    drawTextAligned(ink, kFontSmall, 250, 35, "moves", colour::dim, Align::Right, 0);
    drawTextAligned(ink, kFontSmall, 290, 35, "time", colour::dim, Align::Right, 0);
    char line[96];
    for (int32_t row = 0; row < kListRows; ++row) {
        const int32_t level = s.top + row;
        if (level >= listCount()) break;
        const int32_t y = kListTop + row * kRowHeight;
        const int32_t base = y + 10;
        const bool open = levelOpen(game, level);
        const LevelResult r = resultOf(s, level);
        const bool finished = r.finished || level < game.progress.highestLevel;
        if (level == s.selected) {
            fillRect(ink, 10, y, 300, kRowHeight - 1, colour::highlight, 220);
            fillRect(ink, 10, y, 2, kRowHeight - 1, colour::gold);
        }
        const uint16_t text = open ? colour::parchment : colour::dim;
        std::snprintf(line, sizeof line, "%02d", static_cast<int>(level));
        drawTextAligned(ink, kFontBold, 34, base, line, open ? colour::gold : colour::dim, Align::Right);
        const char* title = titleOf(s, level);
        std::snprintf(line, sizeof line, "%s", title[0] != '\0' ? title : "Level");
        drawText(ink, kFontBold, 42, base, line, text);
        if (r.hasResume) {
            const int32_t w = textWidth(kFontBold, line);
            drawText(ink, kFontSmall, 48 + w, base, "saved game", colour::pale, 0);
        }
        if (r.bestMoves > 0) {
            std::snprintf(line, sizeof line, "%d", static_cast<int>(r.bestMoves));
            drawTextAligned(ink, kFontSmall, 250, base, line, text, Align::Right, 0);
        }
        if (r.bestFrames > 0) {
            formatTime(r.bestFrames, line, sizeof line);
            drawTextAligned(ink, kFontSmall, 290, base, line, text, Align::Right, 0);
        }
        if (!open) {
            drawLockMark(ink, 298, base);
        } else if (finished) {
            const char mark[2] = {kMarkCheck, '\0'};
            drawText(ink, kFontBold, 297, base, mark, colour::green);
        } else {
            // The level to play next.
            const char mark[2] = {kMarkRight, '\0'};
            drawText(ink, kFontBold, 297, base, mark, colour::gold);
        }
    }
    // A scroll bar: where the rows shown lie among all.
    const int32_t barH = kListRows * kRowHeight;
    fillRect(ink, 313, kListTop, 1, barH, colour::goldDark, 160);
    fillRect(ink, 312, kListTop + barH * s.top / listCount(), 3, barH * kListRows / listCount(), colour::gold);
    std::snprintf(line, sizeof line, "Enter: play   %s: back   PgUp/PgDn: page   reached %d of %d", firstKey(s, ActLevelList, "L"),
                  static_cast<int>(game.progress.highestLevel >= kLevelCount ? kLevelCount : game.progress.highestLevel + 1),
                  static_cast<int>(kLevelCount));
    drawTextAligned(ink, kFontSmall, 160, 228, line, colour::dim, Align::Centre, 0);
}

// ---- help ------------------------------------------------------------------------------

void drawHelp(const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, "Controls", colour::gold, Align::Centre);
    fillRect(ink, 100, 29, 120, 1, colour::goldDark);
    struct Row {
        const char* keys;
        const char* what;
    };
    char keyText[kActionCount][40];
    Row rows[kActionCount + 3];
    int32_t n = 0;
    // Walking shows as one row per key set.
    static char walk1[64], walk2[64];
    if (s.settings != nullptr) {
        const Settings& st = *s.settings;
        auto name = [](int32_t vk) { return keyLabel(vk) != nullptr ? keyLabel(vk) : "-"; };
        std::snprintf(walk1, sizeof walk1, "%s %s %s %s", name(st.keys[ActWalkLeft][0]), name(st.keys[ActWalkUp][0]),
                      name(st.keys[ActWalkRight][0]), name(st.keys[ActWalkDown][0]));
        std::snprintf(walk2, sizeof walk2, "%s %s %s %s", name(st.keys[ActWalkLeft][1]), name(st.keys[ActWalkUp][1]),
                      name(st.keys[ActWalkRight][1]), name(st.keys[ActWalkDown][1]));
    } else {
        std::snprintf(walk1, sizeof walk1, "Arrows");
        walk2[0] = '\0';
    }
    if (std::strcmp(walk1, "Left Up Right Down") == 0) std::snprintf(walk1, sizeof walk1, "Arrows");
    if (std::strcmp(walk2, "A W D S") == 0) std::snprintf(walk2, sizeof walk2, "WASD");
    rows[n++] = {walk1, "Walk and push"};
    if (walk2[0] != '\0' && std::strcmp(walk2, "- - - -") != 0) rows[n++] = {walk2, "Walk and push"};
    for (int32_t a = ActGoOn; a < kActionCount; ++a) {
        keysOf(s, a, keyText[a], sizeof keyText[a], " ");
        if (s.settings == nullptr || std::strcmp(keyText[a], "-") == 0) continue;
        rows[n++] = {keyText[a], actionLabel(a)};
    }
    rows[n++] = {"Escape", "Quit the game"};
    rows[n++] = {"F11", "Full screen"};
    rows[n++] = {"Click", "Touch menu"};
    const int32_t perColumn = (n + 1) / 2;
    int32_t keyWidth[2] = {0, 0};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = textWidth(kFontBold, rows[i].keys);
        if (w > keyWidth[i / perColumn]) keyWidth[i / perColumn] = w;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t col = i / perColumn, row = i % perColumn;
        const int32_t x = col == 0 ? 12 : 172, y = 44 + row * 14;
        drawText(ink, kFontBold, x, y, rows[i].keys, colour::pale);
        drawText(ink, kFontSmall, x + keyWidth[col] + 5, y, rows[i].what, colour::parchment, 0);
    }
    drawTextAligned(ink, kFontSmall, 160, 204, "Drop every ball into a box: the door opens. Then walk out.", colour::gold,
                    Align::Centre, 0);
    drawTextAligned(ink, kFontSmall, 160, 216, "Nothing can hurt you: restart a level whenever you like.", colour::parchment,
                    Align::Centre, 0);
    char line[96];
    std::snprintf(line, sizeof line, "%s or Backspace: back", firstKey(s, ActHelp, "F1"));
    drawTextAligned(ink, kFontSmall, 160, 229, line, colour::dim, Align::Centre, 0);
}

// ---- pause -----------------------------------------------------------------------------

constexpr const char* kPauseEntries[] = {"Go on playing", "Level list", "Controls", "Settings", "Quit the game"};
constexpr int32_t kPauseCount = 5;

void drawPause(const Screens& s, const Ink& ink) {
    drawPlate(ink, 80, 44, 160, 152);
    drawTextAligned(ink, kFontTitle, 160, 66, "Paused", colour::gold, Align::Centre);
    fillRect(ink, 110, 71, 100, 1, colour::goldDark);
    for (int32_t i = 0; i < kPauseCount; ++i) {
        const int32_t y = 80 + i * 18;
        if (i == s.selected) fillRect(ink, 92, y, 136, 15, colour::highlight, 220);
        drawTextAligned(ink, kFontBold, 160, y + 11, kPauseEntries[i], i == s.selected ? colour::pale : colour::parchment,
                        Align::Centre);
    }
    char keys[40], line[64];
    keysOf(s, ActPause, keys, sizeof keys);
    std::snprintf(line, sizeof line, "%s: go on", keys);
    drawTextAligned(ink, kFontSmall, 160, 188, line, colour::dim, Align::Centre, 0);
}

// ---- settings --------------------------------------------------------------------------

constexpr int32_t kSettingValues = 5;  // volume, sound, scaling, full screen, the light; then the keys
int32_t settingsRows() { return kSettingValues + kActionCount; }
constexpr int32_t kSettingsShown = 11;

void drawSettings(const Screens& s, const Ink& ink) {
    drawPlate(ink, 4, 4, 312, 232, 255);
    drawTextAligned(ink, kFontTitle, 160, 24, "Settings", colour::gold, Align::Centre);
    fillRect(ink, 100, 29, 120, 1, colour::goldDark);
    if (s.settings == nullptr) return;
    const Settings& st = *s.settings;
    char line[96];
    for (int32_t i = 0; i < kSettingsShown; ++i) {
        const int32_t row = s.top + i;
        if (row >= settingsRows()) break;
        const int32_t y = 36 + i * 16;
        const int32_t base = y + 11;
        const bool sel = row == s.selected;
        if (sel) fillRect(ink, 10, y, 300, 15, colour::highlight, 220);
        const uint16_t text = sel ? colour::pale : colour::parchment;
        if (row < kSettingValues) {
            static const char* kNames[kSettingValues] = {"Volume", "Sound", "Picture", "Full screen", "Finishable light"};
            drawText(ink, kFontBold, 20, base, kNames[row], text);
            if (row == 0) {
                for (int32_t k = 0; k < kVolumeMax; ++k)
                    fillRect(ink, 150 + k * 9, y + 4, 7, 8, k < st.volume ? colour::gold : colour::goldDark, k < st.volume ? 255 : 120);
                std::snprintf(line, sizeof line, "%d", static_cast<int>(st.volume));
                drawText(ink, kFontBold, 246, base, line, text);
            } else {
                const char* value = row == 1   ? (st.mute ? "off (M)" : "on (M)")
                                    : row == 2 ? (st.scaling == ScaleFit ? "fit the window" : "whole multiples")
                                    : row == 3 ? (st.fullscreen ? "on" : "off")
                                               : (st.finishableLight ? "on" : "off");
                std::snprintf(line, sizeof line, "%c %s %c", kMarkLeft, value, kMarkRight);
                drawText(ink, kFontBold, 150, base, line, text);
            }
        } else {
            const int32_t action = row - kSettingValues;
            drawText(ink, kFontSmall, 20, base, actionLabel(action), text, 0);
            for (int slot = 0; slot < 2; ++slot) {
                const int32_t x = 150 + slot * 80;
                const bool here = sel && s.capture == 0 && slot == s.slot;
                const char* name = keyLabel(st.keys[action][slot]);
                if (sel && s.capture == slot + 1) {
                    drawText(ink, kFontBold, x, base, "press a key", colour::gold);
                    continue;
                }
                if (here) fillRect(ink, x - 3, y + 1, 74, 13, colour::goldDark, 200);
                drawText(ink, kFontBold, x, base, name != nullptr ? name : "-", name != nullptr ? text : colour::dim);
            }
        }
    }
    const char* help = s.selected < kSettingValues ? "Left/Right: change   Backspace: back"
                                                   : "Left/Right: key   Enter: new key   Delete: none   Backspace: back";
    drawTextAligned(ink, kFontSmall, 160, 228, help, colour::dim, Align::Centre, 0);
}

void changed(Screens& s) {
    if (s.settingsChanged != nullptr) s.settingsChanged(s.settingsUser);
}

void changeSetting(Screens& s, int32_t step) {
    if (s.settings == nullptr) return;
    Settings& st = *s.settings;
    switch (s.selected) {
        case 0:
            st.volume += step;
            if (st.volume < 0) st.volume = 0;
            if (st.volume > kVolumeMax) st.volume = kVolumeMax;
            break;
        case 1: st.mute = !st.mute; break;
        case 2: st.scaling = st.scaling == ScaleFit ? ScaleWhole : ScaleFit; break;
        case 3: st.fullscreen = !st.fullscreen; break;
        case 4: st.finishableLight = !st.finishableLight; break;
        default: return;
    }
    changed(s);
}


// ---- the screens' keys -----------------------------------------------------------------

// Taps on an open screen, in the screen's own coordinates; -1 when there is none.
int tapOf(Game& game, const Screens& s, int32_t& x, int32_t& y) {
    InputState& in = game.input;
    if (!in.stylusDown) return 0;
    in.stylusDown = 0;
    const bool flipped = game.phase == Playing && game.screenFlipped;
    x = flipped ? 319 - in.stylusY : in.stylusY;
    y = flipped ? in.stylusX : 239 - in.stylusX;
    if (turnedFor(game, s)) {
        x = 319 - x;
        y = 239 - y;
    }
    return 1;
}

void listKeys(Game& game, Screens& s) {
    const int32_t count = listCount();
    if (pressed(game, kSeenUp)) --s.selected;
    if (pressed(game, kSeenDown)) ++s.selected;
    if (pressed(game, kSeenLeft) || pressedEither(game, kKeyPrevLevel, kKeyPrevLevel2)) s.selected -= kListRows;
    if (pressed(game, kSeenRight) || pressedEither(game, kKeyNextLevel, kKeyNextLevel2)) s.selected += kListRows;
    if (s.selected < 0) s.selected = 0;
    if (s.selected >= count) s.selected = count - 1;
    keepSelectedShown(s, kListRows);
    int32_t x = 0, y = 0;
    if (tapOf(game, s, x, y) && y >= kListTop && y < kListTop + kListRows * kRowHeight && x > 8 && x < 312) {
        const int32_t level = s.top + (y - kListTop) / kRowHeight;
        if (level < count) {
            s.selected = level;
            chooseLevel(game, s, level);
            return;
        }
    }
    if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) chooseLevel(game, s, s.selected);
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) s.open = ScreenNone;
}

void pauseKeys(Game& game, Screens& s) {
    if (pressed(game, kSeenUp)) s.selected = (s.selected + kPauseCount - 1) % kPauseCount;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % kPauseCount;
    int32_t x = 0, y = 0;
    bool choose = pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2);
    if (tapOf(game, s, x, y) && x > 92 && x < 228 && y >= 80 && y < 80 + kPauseCount * 18) {
        s.selected = (y - 80) / 18;
        choose = true;
    }
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) {
        s.open = ScreenNone;
        return;
    }
    if (!choose) return;
    switch (s.selected) {
        case 0: s.open = ScreenNone; break;
        case 1: openScreen(game, s, ScreenLevelList); break;
        case 2: openScreen(game, s, ScreenHelp); break;
        case 3: openScreen(game, s, ScreenSettings); break;
        default: requestQuit(); break;
    }
}

void settingsKeys(Game& game, Screens& s) {
    if (s.capture != 0) return;  // the window hands the next key to screensCaptureKey
    const int32_t rows = settingsRows();
    if (pressed(game, kSeenUp)) s.selected = (s.selected + rows - 1) % rows;
    if (pressed(game, kSeenDown)) s.selected = (s.selected + 1) % rows;
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + kSettingsShown) s.top = s.selected - kSettingsShown + 1;
    const bool left = pressed(game, kSeenLeft), right = pressed(game, kSeenRight);
    if (s.selected < kSettingValues) {
        if (left) changeSetting(s, -1);
        if (right) changeSetting(s, +1);
        if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) changeSetting(s, +1);
    } else {
        if (left) s.slot = 0;
        if (right) s.slot = 1;
        if (pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2)) s.capture = s.slot + 1;
        if (pressed(game, 46) && s.settings != nullptr) {
            s.settings->keys[s.selected - kSettingValues][s.slot] = 0;
            changed(s);
        }
    }
    int32_t x = 0, y = 0;
    if (tapOf(game, s, x, y) && y >= 36 && y < 36 + kSettingsShown * 16) {
        const int32_t row = s.top + (y - 36) / 16;
        if (row < rows) {
            s.selected = row;
            if (row < kSettingValues) changeSetting(s, x < 200 ? -1 : +1);
            else if (x >= 147) {
                s.slot = x >= 227 ? 1 : 0;
                s.capture = s.slot + 1;
            }
        }
    }
    if (pressedEither(game, kKeyRestart, kKeyRestart2)) s.open = ScreenNone;
}

void drawOpenScreen(const Game& game, GameData& data, Screens& s) {
    BackBuffer& back = data.back;
    if (s.lastLandscape) {
        back = s.lastFrame;
        dimAll(back, 90);
    } else {
        std::memset(back.pixels, 0, sizeof back.pixels);
    }
    const Ink ink = inkFor(game, s, back);
    switch (s.open) {
        case ScreenLevelList: drawLevelList(game, s, ink); break;
        case ScreenHelp: drawHelp(s, ink); break;
        case ScreenPause: drawPause(s, ink); break;
        case ScreenSettings: drawSettings(s, ink); break;
        default: break;
    }
}

// Back to the game: a level in play takes its next frame at once; a picture is shown again.
void screenClosed(const Game& game, GameData& data, Screens& s) {
    s.capture = 0;
    if (game.phase == Playing) return;
    drawPictureScreen(game, data.loaded.sprites, data.back);
    showFrame(game, data);
}

}  // namespace

void resetScreens(Screens& s) {
    s.open = ScreenNone;
    s.selected = 0;
    s.top = 0;
    s.capture = 0;
    s.dirty = 0;
    s.lastDrawn = 0;
    s.statLevel = -1;
    s.moves = 0;
    s.frames = 0;
    s.captionFrames = 0;
    s.titleFrames = 0;
    s.card = 0;
    s.cardPending = 0;
    s.cardLevel = 0;
    s.cardMoves = 0;
    s.cardFrames = 0;
    s.cardNewBest = 0;
    std::memset(s.results, 0, sizeof s.results);
    std::memset(s.kept, 0, sizeof s.kept);
    s.lastLandscape = 0;
}

void formatTime(int32_t frames, char* out, int32_t room) {
    const int32_t seconds = frames / 10;
    std::snprintf(out, static_cast<size_t>(room), "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

void openScreen(Game& game, Screens& s, int32_t kind) {
    if (kind == ScreenSettings && s.settings == nullptr) return;
    s.open = kind;
    s.capture = 0;
    s.dirty = 1;
    s.top = 0;
    s.selected = 0;
    if (kind == ScreenLevelList) {
        readKeptResults(s);
        // The level in play, or the one to play next.
        int32_t level = game.phase == Playing ? game.progress.level : game.progress.highestLevel;
        if (level >= kLevelCount) level = kLevelCount - 1;
        if (level < 0) level = 0;
        s.selected = level;
        keepSelectedShown(s, kListRows);
    }
}


int screensBeforeKeys(Game& game, GameData& data, Screens& s) {
    const int32_t before = s.open;
    bool anyKey = game.input.stylusDown != 0;
    for (int k = 0; k < 256; ++k) anyKey = anyKey || game.input.keyPressed[k] != 0;
    if (anyKey) s.dirty |= 1;
    // The screens' own keys, in any phase.
    if (pressed(game, kKeyHelp)) openScreen(game, s, s.open == ScreenHelp ? ScreenNone : ScreenHelp);
    if (pressed(game, kKeyLevelList)) openScreen(game, s, s.open == ScreenLevelList ? ScreenNone : ScreenLevelList);
    if (pressed(game, kKeySettings)) openScreen(game, s, s.open == ScreenSettings ? ScreenNone : ScreenSettings);
    if (pressed(game, kKeyPause)) {
        if (s.open == ScreenPause) s.open = ScreenNone;
        else if (s.open == ScreenNone && game.phase == Playing) openScreen(game, s, ScreenPause);
    }
    if (pressed(game, kKeyMute) && s.settings != nullptr) {
        s.settings->mute = !s.settings->mute;
        s.dirty |= 1;
        changed(s);
    }
    const bool playing = game.phase == Playing && s.open == ScreenNone;
    if (pressed(game, kKeyInfo) && playing) {
        s.captionFrames = kCaptionFrames;
        s.titleFrames = kTitleFrames;
    }
    // Undo, redo and hints belong to whoever offers them; without a hook their keys pass on.
    if (s.hooks.undo != nullptr && playing && pressed(game, kKeyUndo)) s.hooks.undo(game, s.hooks.user);
    if (s.hooks.redo != nullptr && playing && pressed(game, kKeyRedo)) s.hooks.redo(game, s.hooks.user);
    if (s.hooks.hint != nullptr && playing && pressed(game, kKeyHint)) s.hooks.hint(game, s.hooks.user);
    if (s.hooks.watch != nullptr && s.card && pressed(game, kKeyWatch)) {
        s.card = 0;
        s.hooks.watch(game, s.cardLevel, s.hooks.user);
    }
    pressed(game, kKeyWholeMap);  // held, not pressed, is what counts

    if (s.open == ScreenNone) {
        if (before != ScreenNone) screenClosed(game, data, s);
        // Any key puts the card away, or else the note; the key itself still does what it does.
        anyKey = false;
        for (int k = 0; k < 256; ++k) anyKey = anyKey || game.input.keyPressed[k] != 0;
        if (anyKey && s.card) s.card = 0;
        else if (anyKey) s.captionFrames = 0;
        // Taps on the card's entries belong to the card, not the touch menu.
        if (s.card && game.input.stylusDown && game.phase == Playing) {
            int32_t x = 0, y = 0;
            tapOf(game, s, x, y);
            if (x >= 70 && x < 250 && y >= 150 && y < 195) {
                if (y >= 165 && y < 180) {
                    // Play again: as the previous-level key does it.
                    game.progress.level -= 2;
                    game.progress.advanceRequest = 1;
                } else if (y >= 180 && s.hooks.watch != nullptr) {
                    s.hooks.watch(game, s.cardLevel, s.hooks.user);
                }
            }
            s.card = 0;
        }
        return 0;
    }
    switch (s.open) {
        case ScreenLevelList: listKeys(game, s); break;
        case ScreenPause: pauseKeys(game, s); break;
        case ScreenSettings: settingsKeys(game, s); break;
        case ScreenHelp:
            if (pressedEither(game, kKeyRestart, kKeyRestart2) || pressedEither(game, kKeyLeavePicture, kKeyLeavePicture2))
                s.open = ScreenNone;
            game.input.stylusDown = 0;
            break;
        default: break;
    }
    // Nothing the handheld's keys ask for happens behind an open screen.
    for (int k = 0; k < 256; ++k)
        if (k != kExitKey) game.input.keyPressed[k] = 0;
    game.input.stylusDown = 0;
    if (s.open == ScreenNone) {
        screenClosed(game, data, s);
        return 0;
    }
    const uint32_t now = platformTicks();
    if ((s.dirty & 1) || s.open != before || now - s.lastDrawn > 250) {
        s.dirty &= ~1;
        s.lastDrawn = now;
        drawOpenScreen(game, data, s);
        showFrame(game, data);
    }
    platformWaitEvent(250);
    return 1;
}

int screensCaptureKey(Screens& s, int32_t vk) {
    if (s.open != ScreenSettings || s.capture == 0 || s.settings == nullptr) return 0;
    const int32_t row = s.selected - kSettingValues;
    if (row >= 0 && row < kActionCount) bindKey(*s.settings, row, s.capture - 1, vk);
    s.capture = 0;
    s.dirty |= 1;
    changed(s);
    return 1;
}

void screensAfterKeys(Game& game, Screens& s, int keyActed) {
    // A direction accepted in play: one more move on the strip.
    if (keyActed && game.phase == Playing && game.frameInput.key != 0) ++s.moves;
}

FrameWatch screensFrameStart(const Game& game) {
    return FrameWatch{game.progress.advanceRequest || game.progress.restartRequest ? 1 : 0, 0};
}

void screensAfterPhase(Game& game, Screens& s, FrameWatch& w) {
    w.advanceBefore = game.progress.advanceRequest;
    bool cardNow = false;
    if (s.cardPending) {
        // The card shows over the next level; after the last level the end picture shows alone.
        s.cardPending = 0;
        s.card = game.phase == Playing ? 1 : 0;
        cardNow = true;
    }
    if (w.starting && game.phase == Playing && game.progress.level >= 0 && game.progress.level < kLevelCount) {
        screensLevelStarted(game, s);
        if (!cardNow) s.card = 0;  // another level, or the same again: the card goes
    }
}

void screensLevelStarted(const Game& game, Screens& s) {
    const int32_t level = game.progress.level;
    if (s.hooks.result != nullptr && level >= 0 && level < kLevelCount) {
        s.kept[level] = LevelResult{};
        s.hooks.result(level, s.kept[level], s.hooks.user);
    }
    s.statLevel = game.progress.level;
    s.moves = 0;
    s.frames = 0;
    s.captionFrames = kCaptionFrames;
    s.titleFrames = kTitleFrames;
}

namespace {

// Where a cell of the map lies on the screen.
struct Rect {
    int32_t x, y, w, h;
};
Rect cellRect(const Game& game, int32_t cx, int32_t cy) {
    return Rect{cx * 21 + game.camera.camX, 239 - (cy + 1) * 21 - game.camera.camY + 1, 21, 21};
}
bool overlaps(const Rect& a, const Rect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

// Nothing drawn over the hero or a way out.
bool coversWhatMatters(const Game& game, const Ink& ink, Rect r) {
    // A rectangle of the screen as the player reads it; the map's cells are in the buffer.
    if (ink.turned) r = Rect{kScreenW - r.x - r.w, kScreenH - r.y - r.h, r.w, r.h};
    const World& w = game.world;
    for (int32_t x = 0; x < w.mapWidth; ++x)
        for (int32_t y = 0; y < w.mapHeight; ++y) {
            const int id = w.map[mapIndex(x, y, kMiddle)];
            const int top = w.map[mapIndex(x, y, kTop)];
            const bool matters = isAnyHero(id) || id == ExitDoor || id == OpeningDoor || id == Exit || top == Exit ||
                                 w.map[mapIndex(x, y, kGround)] == Exit;
            if (matters && overlaps(cellRect(game, x, y), r)) return true;
        }
    return false;
}

void drawStatus(const Game& game, const Screens& s, const Ink& ink, const Rect& caption) {
    char moves[32], time[16], line[64];
    const int32_t m = movesOf(game, s);
    std::snprintf(moves, sizeof moves, "%d %s", static_cast<int>(m), m == 1 ? "move" : "moves");
    formatTime(framesOf(game, s), time, sizeof time);
    std::snprintf(line, sizeof line, "%s  %s", moves, time);
    const int32_t w = textWidth(kFontSmall, line) + 8, h = 12;
    const Rect corners[4] = {{2, 2, w, h}, {318 - w, 2, w, h}, {318 - w, 226, w, h}, {2, 226, w, h}};
    for (const Rect& r : corners) {
        if (coversWhatMatters(game, ink, r) || overlaps(r, caption)) continue;
        fillRect(ink, r.x, r.y, r.w, r.h, colour::slab, 170);
        drawText(ink, kFontSmall, r.x + 4, r.y + 9, line, colour::parchment, 0);
        return;
    }
}

// Returns where the caption went.
Rect drawCaption(const Game& game, const Screens& s, const Ink& ink) {
    const int32_t level = game.progress.level;
    const char* title = titleOf(s, level);
    const char* note = s.texts != nullptr ? s.texts->note[level] : "";
    char head[96];
    std::snprintf(head, sizeof head, "Level %d%s%s", static_cast<int>(level), title[0] ? "  \x06  " : "", title);
    char keys[200] = "";
    if (level == 0 && s.settings != nullptr) {
        // The first level teaches the keys it needs.
        const Settings& st = *s.settings;
        char restart[40], help[40];
        keysOf(s, ActRestart, restart, sizeof restart);
        keysOf(s, ActHelp, help, sizeof help);
        const bool arrows = st.keys[ActWalkUp][0] == 38 && st.keys[ActWalkLeft][0] == 37;
        const bool wasd = st.keys[ActWalkUp][1] == 'W' && st.keys[ActWalkLeft][1] == 'A';
        std::snprintf(keys, sizeof keys, "Keys: %s walk and push, %s starts again, %s shows every key.",
                      arrows ? (wasd ? "the arrows or WASD" : "the arrows") : "your walking keys", restart, help);
    }
    int32_t starts[8], lengths[8], keyStarts[3], keyLengths[3];
    const int32_t lines = wrapText(kFontSmall, note, 288, starts, lengths, 8);
    const int32_t keyLines = keys[0] ? wrapText(kFontSmall, keys, 288, keyStarts, keyLengths, 3) : 0;
    const int32_t h = 22 + (lines + keyLines) * 11 + 10;
    // Away from the hero: the bottom unless he stands there.
    Rect r{8, 240 - h - 6, 304, h};
    if (coversWhatMatters(game, ink, r)) r.y = 6;
    int32_t alpha = 235;
    if (s.captionFrames < 10) alpha = 235 * s.captionFrames / 10;  // fades out
    drawPlate(ink, r.x, r.y, r.w, r.h, alpha);
    drawText(ink, kFontBold, r.x + 8, r.y + 15, head, colour::gold);
    int32_t y = r.y + 28;
    for (int32_t i = 0; i < lines; ++i, y += 11)
        drawText(ink, kFontSmall, r.x + 8, y, note + starts[i], colour::parchment, 0, lengths[i]);
    for (int32_t i = 0; i < keyLines; ++i, y += 11)
        drawText(ink, kFontSmall, r.x + 8, y, keys + keyStarts[i], colour::pale, 0, keyLengths[i]);
    char hint[64];
    std::snprintf(hint, sizeof hint, "any key: close   %s: show again", firstKey(s, ActInfo, "I"));
    drawTextAligned(ink, kFontSmall, r.x + r.w - 8, r.y + r.h - 5, hint, colour::dim, Align::Right, 0);
    return r;
}

// A line told to the player (a file of his that could not be read or written), near the top
// for a few seconds: below the status strip's top corners, and below the note when the note is
// up there too.
void drawTold(GameData& data, const Ink& ink, const Rect& caption) {
    if (data.toldFrames <= 0) return;
    --data.toldFrames;
    int32_t starts[3], lengths[3];
    const int32_t lines = wrapText(kFontSmall, data.toldLine, 288, starts, lengths, 3);
    const int32_t h = 8 + lines * 11;
    int32_t y = 18;
    if (caption.h > 0 && caption.y < 120) y = caption.y + caption.h + 4;
    int32_t alpha = 235;
    if (data.toldFrames < 10) alpha = 235 * data.toldFrames / 10;  // fades out
    drawPlate(ink, 8, y, 304, h, alpha);
    for (int32_t i = 0; i < lines; ++i)
        drawText(ink, kFontSmall, 16, y + 13 + i * 11, data.toldLine + starts[i], colour::pale, 0, lengths[i]);
}

// The title under the level banner while it shows.
void drawTitlePlate(const Game& game, const Screens& s, const Ink& ink) {
    const char* title = titleOf(s, game.progress.level);
    if (title[0] == '\0') return;
    const int32_t w = textWidth(kFontBold, title) + 16;
    const int32_t bannerY = 239 - (game.world.mapHeight >> 1) * 21 - game.camera.camY;  // the banner's bottom row
    int32_t y = bannerY + 3;
    if (y + 16 > 238) y = bannerY - 40;
    const int32_t x = 160 - w / 2;
    fillRect(ink, x, y, w, 16, colour::slab, 230);
    fillRect(ink, x, y, w, 1, colour::goldDark);
    fillRect(ink, x, y + 15, w, 1, colour::goldDark);
    drawTextAligned(ink, kFontBold, 160, y + 12, title, colour::pale, Align::Centre);
}

void drawCard(GameData& data, Screens& s, const Ink& ink) {
    data.back = s.cardPicture;
    dimAll(data.back, 110);
    drawPlate(ink, 60, 40, 200, 160);
    char line[96];
    std::snprintf(line, sizeof line, "Level %d done", static_cast<int>(s.cardLevel));
    drawTextAligned(ink, kFontTitle, 160, 62, line, colour::gold, Align::Centre);
    drawTextAligned(ink, kFontBold, 160, 78, titleOf(s, s.cardLevel), colour::pale, Align::Centre);
    char time[16];
    formatTime(s.cardFrames, time, sizeof time);
    std::snprintf(line, sizeof line, "%d moves   %s", static_cast<int>(s.cardMoves), time);
    drawTextAligned(ink, kFontBold, 160, 98, line, colour::parchment, Align::Centre);
    const LevelResult best = resultOf(s, s.cardLevel);
    if (s.cardNewBest) {
        std::snprintf(line, sizeof line, "%c New best! %c", kMarkStar, kMarkStar);
        drawTextAligned(ink, kFontBold, 160, 114, line, colour::gold, Align::Centre);
    } else if (best.bestMoves > 0) {
        formatTime(best.bestFrames, time, sizeof time);
        std::snprintf(line, sizeof line, "your best: %d moves   %s", static_cast<int>(best.bestMoves), time);
        drawTextAligned(ink, kFontSmall, 160, 114, line, colour::dim, Align::Centre, 0);
    }
    fillRect(ink, 90, 124, 140, 1, colour::goldDark);
    std::snprintf(line, sizeof line, "%s or any key", firstKey(s, ActGoOn, "Enter"));
    drawText(ink, kFontBold, 80, 161, line, colour::pale);
    drawTextAligned(ink, kFontSmall, 240, 161, "next level", colour::parchment, Align::Right, 0);
    std::snprintf(line, sizeof line, "%s", firstKey(s, ActPrevLevel, "P"));
    drawText(ink, kFontBold, 80, 176, line, colour::pale);
    drawTextAligned(ink, kFontSmall, 240, 176, "play it again", colour::parchment, Align::Right, 0);
    if (s.hooks.watch != nullptr) {
        drawText(ink, kFontBold, 80, 191, firstKey(s, ActWatch, "V"), colour::pale);
        drawTextAligned(ink, kFontSmall, 240, 191, "watch the replay", colour::parchment, Align::Right, 0);
    }
}

// Every cell of the map scaled down to fit the picture.
void drawWholeMap(const Game& game, GameData& data, const Ink& ink) {
    const World& w = game.world;
    const int32_t mapW = w.mapWidth * 21, mapH = w.mapHeight * 21;
    // Scale as a fraction num / 256 of the map's pixels.
    int32_t num = 256 * 316 / mapW;
    if (256 * 224 / mapH < num) num = 256 * 224 / mapH;
    if (num > 256) num = 256;
    const int32_t outW = mapW * num / 256, outH = mapH * num / 256;
    const int32_t left = (320 - outW) / 2, topY = 14 + (224 - outH) / 2;
    std::memset(data.back.pixels, 0, sizeof data.back.pixels);
    const SpriteBank& bank = data.loaded.sprites;
    for (int32_t oy = 0; oy < outH; ++oy) {
        const int32_t my = oy * 256 / num;  // from the top of the map
        const int32_t cy = w.mapHeight - 1 - my / 21, row = 20 - my % 21;
        for (int32_t ox = 0; ox < outW; ++ox) {
            const int32_t mx = ox * 256 / num;
            const int32_t cx = mx / 21, col = mx % 21;
            int32_t r = 0, g = 0, b = 0;
            for (int k = 0; k < kLayers; ++k) {
                const int id = w.map[mapIndex(cx, cy, k)];
                if (id <= 0 || id >= kObjectTypeCount || ObjectTypeTable[id].hidden) continue;
                int f = w.cells[mapIndex(cx, cy, k)].frame;
                if (f < 0 || f >= ObjectTypeTable[id].frames) f = 0;
                const Sprite& sp = bank.objects[id][f];
                if (sp.pixels == nullptr || sp.width != 21 || sp.height != 21) continue;
                const uint8_t* p = sp.pixels + (row * 21 + col) * 4;
                const int32_t a = p[3];
                r = (p[0] * a + r * (255 - a)) / 255;
                g = (p[1] * a + g * (255 - a)) / 255;
                b = (p[2] * a + b * (255 - a)) / 255;
            }
            // The water over it, on its finer grid.
            const int32_t sc = mx / 7, sr = (w.mapHeight * 3 - 1) - my / 7;
            if (sr >= 0 && sr < kSubRows && sc < kSubCols) {
                const uint8_t t = game.water.grid.displayTiles[sr * kSubCols + sc];
                const Sprite& sp = bank.objects[WaterTiles][t >= 1 && t <= 7 ? t - 1 : 0];
                if (t >= 1 && t <= 7 && sp.pixels != nullptr && sp.width == 7 && sp.height == 7) {
                    const uint8_t* p = sp.pixels + ((6 - my % 7) * 7 + mx % 7) * 4;
                    const int32_t a = p[3];
                    r = (p[0] * a + r * (255 - a)) / 255;
                    g = (p[1] * a + g * (255 - a)) / 255;
                    b = (p[2] * a + b * (255 - a)) / 255;
                }
            }
            blendPixel(ink, left + ox, topY + oy, rgb565(r, g, b), 255);
        }
    }
    drawTextAligned(ink, kFontBold, 160, 11, "The whole level", colour::gold, Align::Centre);
}

}  // namespace

void screensAfterCompose(Game& game, GameData& data, Screens& s, const FrameWatch& w) {
    if (game.phase != Playing) return;
    ++s.frames;
    if (!w.starting && !w.advanceBefore && game.progress.advanceRequest && s.statLevel == game.progress.level &&
        game.progress.level >= 0 && game.progress.level < kLevelCount) {
        // The hero has reached the way out: what he did goes on the card of the next frame.
        const int32_t level = game.progress.level;
        LevelResult& r = s.results[level];
        const int32_t moves = movesOf(game, s), frames = framesOf(game, s);
        const LevelResult before = resultOf(s, level);  // kept as the level started: the best before this finish
        s.cardNewBest = before.bestMoves == 0 || moves < before.bestMoves ||
                        (moves == before.bestMoves && frames < before.bestFrames);
        r.finished = 1;
        if (r.bestMoves == 0 || moves < r.bestMoves || (moves == r.bestMoves && frames < r.bestFrames)) {
            r.bestMoves = moves;
            r.bestFrames = frames;
        }
        s.cardLevel = level;
        s.cardMoves = moves;
        s.cardFrames = frames;
        s.cardPicture = data.back;
        s.cardPending = 1;
        s.card = 0;
    }
    const Ink ink = inkFor(game, s, data.back);
    if (s.card) {
        drawCard(data, s, ink);
        return;
    }
    const World& world = game.world;
    if (game.input.keyHeld[kKeyWholeMap] && (world.mapWidth > 15 || world.mapHeight > 11)) {
        drawWholeMap(game, data, ink);
        return;
    }
    if (s.titleFrames > 0) {
        --s.titleFrames;
        drawTitlePlate(game, s, ink);
    }
    Rect caption{0, 0, 0, 0};
    if (s.captionFrames > 0) {
        --s.captionFrames;
        caption = drawCaption(game, s, ink);
    }
    drawStatus(game, s, ink, caption);
    drawTold(data, ink, caption);
}

void screensBeforeDisplay(const Game& game, const BackBuffer& back, Screens& s) {
    s.lastFrame = back;
    s.lastLandscape = game.phase == Playing ? 1 : 0;
}

void screensFocusLost(Game& game, Screens& s) {
    if (game.phase == Playing && s.open == ScreenNone) openScreen(game, s, ScreenPause);
}

}  // namespace bd
