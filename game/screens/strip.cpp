// The status strip: the moves and time of the level in play, in a corner that covers neither the
// hero nor a way out nor the note.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/language.h"

namespace bd::screens {

void drawStatus(const Game& game, const Screens& s, const Ink& ink, const Rect& caption) {
    char moves[32], time[16], line[64];
    const int32_t m = movesOf(game, s);
    std::snprintf(moves, sizeof moves, trn("%d move", "%d moves", m), static_cast<int>(m));
    formatTime(framesOf(game, s), time, sizeof time);
    std::snprintf(line, sizeof line, "%s  %s", moves, time);
    const int32_t w = textWidth(faceSmall(), line) + 8, h = faceSmall().lineHeight + 2;
    const Rect corners[4] = {{2, 2, w, h}, {318 - w, 2, w, h}, {318 - w, 238 - h, w, h}, {2, 238 - h, w, h}};
    for (const Rect& r : corners) {
        if (coversWhatMatters(game, ink, r) || overlaps(r, caption)) continue;
        fillRect(ink, r.x, r.y, r.w, r.h, colour::slab, 170);
        drawText(ink, faceSmall(), r.x + 4, r.y + faceSmall().ascent, line, colour::parchment, 0);
        return;
    }
}

}  // namespace bd::screens
