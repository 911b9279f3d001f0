// The card between a finished level and the next: the moves and time, a new best, and what the
// keys do now.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/language.h"
#include "game/settings.h"

namespace bd::screens {

// Draws the card shown after a level is finished and tells which of its rows a height on the
// picture falls in. The two functions share no constants: the bands here and the baselines in
// drawCard's row loop are separate numbers that must be changed together, for both text sizes. At
// the normal size the bands are 15 high from 150, so y 170 gives (170 - 150) / 15 = 1, the row
// written on baseline 176. Heights outside the three bands give -1, and row 2 is returned whether
// or not the replay row is drawn.
int32_t cardRowAt(int32_t y) {
    const int32_t top = largeText() ? 112 : 150, h = largeText() ? 36 : 15;
    return y >= top && y < top + 3 * h ? (y - top) / h : -1;
}

void drawCard(GameData& data, Screens& s, const Ink& ink) {
    // Replaces what the back buffer held, so it has to come before the dimming and the plate.
    data.back = s.cardPicture;
    dimAll(data.back, 110);
    // The large size takes nearly the whole screen and puts each row's words under its key.
    const int large = largeText();
    const int32_t px = large ? 6 : 20, py = large ? 6 : 40, pw = large ? 308 : 280, ph = large ? 228 : 160;
    const int32_t yTitle = large ? 34 : 62, yName = large ? 56 : 78, yMoves = large ? 78 : 98, yBest = large ? 98 : 114;
    const int32_t yRule = large ? 106 : 124;
    drawPlate(ink, px, py, pw, ph);
    char line[96];
    std::snprintf(line, sizeof line, tr("Level %d done"), static_cast<int>(s.cardLevel));
    drawTextAligned(ink, faceTitle(), 160, yTitle, line, colour::gold, Align::Centre);
    drawTextAligned(ink, faceBold(), 160, yName, titleOf(s, s.cardLevel), colour::pale, Align::Centre);
    char time[16];
    formatTime(s.cardFrames, time, sizeof time);
    std::snprintf(line, sizeof line, trn("%d move   %s", "%d moves   %s", s.cardMoves), static_cast<int>(s.cardMoves), time);
    drawTextAligned(ink, faceBold(), 160, yMoves, line, colour::parchment, Align::Centre);
    const LevelResult best = resultOf(s, s.cardLevel);
    // The failed save is tested first, since the plain new-best case would also match it. With no
    // new best and bestMoves 0 (none known), the line stays blank.
    if (s.cardNewBest && s.cardNotKept) {
        drawTextAligned(ink, faceBold(), 160, yBest, tr("New best, but it could not be kept"), colour::gold, Align::Centre);
    } else if (s.cardNewBest) {
        std::snprintf(line, sizeof line, "%c %s %c", kMarkStar, tr("New best!"), kMarkStar);
        drawTextAligned(ink, faceBold(), 160, yBest, line, colour::gold, Align::Centre);
    } else if (best.bestMoves > 0) {
        // The time buffer can be reused here because the finished level's line has already been
        // drawn.
        formatTime(best.bestFrames, time, sizeof time);
        std::snprintf(line, sizeof line, trn("your best: %d move   %s", "your best: %d moves   %s", best.bestMoves),
                      static_cast<int>(best.bestMoves), time);
        drawTextAligned(ink, faceSmall(), 160, yBest, line, colour::dim, Align::Centre, 0);
    }
    fillRect(ink, 90, yRule, 140, 1, colour::goldDark);
    // Each row is also a place to tap; a player who plays by taps is told so.
    char go[64];
    if (s.byTouch) std::snprintf(go, sizeof go, "%s", tr("a tap or a button"));
    else std::snprintf(go, sizeof go, tr("%s or any key"), firstKey(s, ActGoOn, "Enter"));
    struct Row {
        const char* key;
        const char* what;
    };
    const Row rows[3] = {{go, tr("next level")},
                         {s.byTouch ? tr("tap here") : firstKey(s, ActPrevLevel, "P"), tr("play it again")},
                         {s.byTouch ? tr("tap here") : firstKey(s, ActWatch, "V"), tr("watch the replay")}};
    // The replay row stands last, so a count of 2 drops it without moving the other rows.
    const int32_t count = offersReplay(s) && s.cardCanWatch ? 3 : 2;
    for (int32_t i = 0; i < count; ++i) {
        if (large) {
            // Each row takes 36 pixels for two lines of text: the last has baselines 198 and 214,
            // inside the plate's bottom edge at 234.
            const int32_t y = 126 + i * 36;
            drawText(ink, faceBold(), px + 14, y, rows[i].key, colour::pale);
            drawText(ink, faceSmall(), px + 30, y + 16, rows[i].what, colour::parchment, 0);
        } else {
            const int32_t y = 161 + i * 15;
            drawText(ink, faceBold(), px + 20, y, rows[i].key, colour::pale);
            drawTextAligned(ink, faceSmall(), px + pw - 20, y, rows[i].what, colour::parchment, Align::Right, 0);
        }
    }
}

}  // namespace bd::screens
