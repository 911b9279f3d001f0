// What is written over a level in play for a while: its title under the banner, its note (the
// first level's with the keys it needs), and a line told to the player about his files.
#include "game/screens/screen.h"

#include <cstdio>

#include "game/settings.h"

namespace bd::screens {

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

}  // namespace bd::screens
