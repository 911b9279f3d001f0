/*
 * Gives the screens their common ground: presses and taps are taken out of the game's input state,
 * so each answers one caller, and bindings, results and map cells are turned into what a screen
 * can show. When a session exists, readKeptResults has to fill s.kept before resultOf merges it
 * with this run's results. Both drawing and taps ask turnedFor whether the picture is read turned
 * over, which keeps the two in agreement.
 */
#include "game/screens/common.h"

#include <cstdio>

#include "game/language.h"
#include "game/screens/session.h"
#include "game/settings.h"

namespace bd::screens {

bool pressed(Game& game, int code) {
    InputState& in = game.input;
    if (!in.keyPressed[code]) return false;
    in.keyPressed[code] = 0;
    return true;
}

bool pressedEither(Game& game, int a, int b) {
    // Both keys are taken before the answers are joined; a short-circuit would leave the second
    // press set, to act later.
    bool hit = pressed(game, a);
    return pressed(game, b) || hit;
}

int32_t turnedFor(const Game& game, const Screens& s) {
    return s.turnedOver && game.phase == Playing && game.screenFlipped ? 1 : 0;
}

Ink inkFor(const Game& game, const Screens& s, BackBuffer& back) { return Ink{&back, turnedFor(game, s)}; }

// `out` needs room for at least the terminator. It stays empty without settings, while an action
// whose keys have no label gives "-".
void keysOf(const Screens& s, int32_t action, char* out, size_t room, const char* joiner) {
    out[0] = '\0';
    if (s.settings == nullptr) return;
    const char* a = keyLabel(s.settings->keys[action][0]);
    const char* b = keyLabel(s.settings->keys[action][1]);
    // TRANSLATORS: between the two keys of an action, "R or Backspace".
    if (a != nullptr && b != nullptr) std::snprintf(out, room, "%s%s%s", a, joiner != nullptr ? joiner : tr(" or "), b);
    else if (a != nullptr || b != nullptr) std::snprintf(out, room, "%s", a != nullptr ? a : b);
    else std::snprintf(out, room, "-");
}

const char* firstKey(const Screens& s, int32_t action, const char* fallback) {
    if (s.settings == nullptr) return fallback;
    const char* a = keyLabel(s.settings->keys[action][0]);
    if (a == nullptr) a = keyLabel(s.settings->keys[action][1]);
    return a != nullptr ? a : fallback;
}

void readKeptResults(Screens& s) {
    for (int32_t level = 0; level < kLevelCount; ++level) {
        // Reset first, so nothing from an earlier session remains when there is none now.
        s.kept[level] = LevelResult{};
        if (s.session != nullptr) keptResult(*s.session, level, s.kept[level]);
    }
}

LevelResult resultOf(const Screens& s, int32_t level) {
    if (level < 0 || level >= kLevelCount) return LevelResult{};  // a row of the list that is no level
    LevelResult r = s.results[level];
    if (s.session != nullptr) {
        const LevelResult& kept = s.kept[level];
        r.finished = r.finished || kept.finished;
        r.hasResume = kept.hasResume;
        // Zero means no record: 40 moves this run and 35 kept give 35, but a kept 0 leaves the 40.
        if (kept.bestMoves > 0 && (r.bestMoves == 0 || kept.bestMoves < r.bestMoves)) r.bestMoves = kept.bestMoves;
        if (kept.bestFrames > 0 && (r.bestFrames == 0 || kept.bestFrames < r.bestFrames)) r.bestFrames = kept.bestFrames;
    }
    return r;
}

const char* titleOf(const Screens& s, int32_t level) {
    if (s.texts == nullptr || level < 0 || level >= kLevelCount) return "";
    return s.texts->title[level];
}

int32_t movesOf(const Game&, const Screens& s) { return s.session != nullptr ? attemptMoves(*s.session) : s.moves; }

int32_t framesOf(const Game&, const Screens& s) {
    if (s.session == nullptr) return s.frames;
    const int64_t f = attemptTime(*s.session);
    return f < 0 ? 0 : f > INT32_MAX ? INT32_MAX : static_cast<int32_t>(f);
}

int32_t drawFoot(const Ink& ink, const char* text, int32_t lastBase, int32_t centre, int32_t width) {
    const ScreenFont& f = faceSmall();
    int32_t starts[3], lengths[3];
    const int32_t lines = wrapText(f, text, width, starts, lengths, 3);
    // Counted back from the last baseline: three lines of height 10 ending at 230 start at 210.
    const int32_t first = lastBase - (lines - 1) * f.lineHeight;
    for (int32_t i = 0; i < lines; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%.*s", static_cast<int>(lengths[i]), text + starts[i]);
        drawTextAligned(ink, f, centre, first + i * f.lineHeight, line, colour::dim, Align::Centre, 0);
    }
    return first - f.ascent;
}

void changed(Screens& s) {
    if (s.settingsChanged != nullptr) s.settingsChanged(s.settingsUser);
}

// The stylus reports portrait coordinates: its (0, 0) becomes (0, 239), or (319, 0) when flipped.
// A window turned over as well brings that back to (0, 239), so the two turns cancel. Without a
// tap, x and y are left untouched.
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

Rect cellRect(const Game& game, int32_t cx, int32_t cy) {
    // Map rows count upwards from the bottom: with the camera at 0, row 0 covers y 219 to 239 and
    // row 1 starts at 198.
    return Rect{cx * 21 + game.camera.camX, 239 - (cy + 1) * 21 - game.camera.camY + 1, 21, 21};
}
// Rectangles that only touch do not overlap, so a box ending at x 21 leaves the cell starting
// there free.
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
            // The hero and the doors are looked for in the middle layer alone, an Exit in all
            // three.
            const bool matters = isAnyHero(id) || id == ExitDoor || id == OpeningDoor || id == Exit || top == Exit ||
                                 w.map[mapIndex(x, y, kGround)] == Exit;
            if (matters && overlaps(cellRect(game, x, y), r)) return true;
        }
    return false;
}

}  // namespace bd::screens
