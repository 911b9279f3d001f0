// The card between a finished level and the next: the moves and time, a new best, and what the
// keys do now.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/settings.h"

namespace bd::screens {

void drawCard(GameData& data, Screens& s, const Ink& ink) {
    data.back = s.cardPicture;
    dimAll(data.back, 110);
    drawPlate(ink, 60, 40, 200, 160);
    char line[96];
    std::snprintf(line, sizeof line, tr("Level %d done"), static_cast<int>(s.cardLevel));
    drawTextAligned(ink, faceTitle(), 160, 62, line, colour::gold, Align::Centre);
    drawTextAligned(ink, faceBold(), 160, 78, titleOf(s, s.cardLevel), colour::pale, Align::Centre);
    char time[16];
    formatTime(s.cardFrames, time, sizeof time);
    std::snprintf(line, sizeof line, trn("%d move   %s", "%d moves   %s", s.cardMoves), static_cast<int>(s.cardMoves), time);
    drawTextAligned(ink, faceBold(), 160, 98, line, colour::parchment, Align::Centre);
    const LevelResult best = resultOf(s, s.cardLevel);
    if (s.cardNewBest && s.cardNotKept) {
        drawTextAligned(ink, faceBold(), 160, 114, tr("New best, but it could not be kept"), colour::gold, Align::Centre);
    } else if (s.cardNewBest) {
        std::snprintf(line, sizeof line, "%c %s %c", kMarkStar, tr("New best!"), kMarkStar);
        drawTextAligned(ink, faceBold(), 160, 114, line, colour::gold, Align::Centre);
    } else if (best.bestMoves > 0) {
        formatTime(best.bestFrames, time, sizeof time);
        std::snprintf(line, sizeof line, trn("your best: %d move   %s", "your best: %d moves   %s", best.bestMoves),
                      static_cast<int>(best.bestMoves), time);
        drawTextAligned(ink, faceSmall(), 160, 114, line, colour::dim, Align::Centre, 0);
    }
    fillRect(ink, 90, 124, 140, 1, colour::goldDark);
    // Each row is also a place to tap; a player who plays by taps is told so.
    if (s.byTouch) std::snprintf(line, sizeof line, "%s", tr("a tap or a button"));
    else std::snprintf(line, sizeof line, tr("%s or any key"), firstKey(s, ActGoOn, "Enter"));
    drawText(ink, faceBold(), 80, 161, line, colour::pale);
    drawTextAligned(ink, faceSmall(), 240, 161, tr("next level"), colour::parchment, Align::Right, 0);
    std::snprintf(line, sizeof line, "%s", s.byTouch ? tr("tap here") : firstKey(s, ActPrevLevel, "P"));
    drawText(ink, faceBold(), 80, 176, line, colour::pale);
    drawTextAligned(ink, faceSmall(), 240, 176, tr("play it again"), colour::parchment, Align::Right, 0);
    if (offersReplay(s) && s.cardCanWatch) {
        drawText(ink, faceBold(), 80, 191, s.byTouch ? tr("tap here") : firstKey(s, ActWatch, "V"), colour::pale);
        drawTextAligned(ink, faceSmall(), 240, 191, tr("watch the replay"), colour::parchment, Align::Right, 0);
    }
}

}  // namespace bd::screens
