// What is written over the title picture: that a game left in the middle of a level waits, and
// which level the next key brings back.
#include "game/screens/screen.h"

#include <cstdio>
#include <cstring>

#include "game/language.h"

namespace bd::screens {

namespace {

// The title is a portrait picture in the landscape buffer: its pixel (px, py), py from the top,
// lies at buffer (py, 239 - px). A band of it is copied out upright, written on and put back.
constexpr int32_t kBandTop = 280;  // the band: portrait rows kBandTop .. kBandTop + kBandRows
constexpr int32_t kBandRows = 24;

void copyBand(BackBuffer& back, BackBuffer& band, bool out) {
    for (int32_t py = 0; py < kBandRows; ++py)
        for (int32_t px = 0; px < kScreenH; ++px) {
            uint16_t& there = back.pixels[(kScreenH - 1 - px) * kScreenW + (kBandTop + py)];
            uint16_t& here = band.pixels[py * kScreenW + px];
            if (out) here = there;
            else there = here;
        }
}

}  // namespace

// On a touch screen the title's last line asks for a tap instead of an arrow key: the line's
// band is covered in the floor's colour beside it and written anew.
void tapToStart(BackBuffer& back) {
    static BackBuffer band;
    constexpr int32_t kLineTop = 302;  // the portrait rows of the title's last line
    for (int32_t py = 0; py < kScreenW - kLineTop; ++py)
        for (int32_t px = 0; px < kScreenH; ++px)
            band.pixels[py * kScreenW + px] = back.pixels[(kScreenH - 1 - px) * kScreenW + (kLineTop + py)];
    const Ink ink{&band, 0};
    fillRect(ink, 40, 0, 160, kScreenW - kLineTop, band.pixels[8 * kScreenW + 20]);
    drawTextAligned(ink, kFontBold, 120, 13, tr("Tap the picture to start"), colour::pale, Align::Centre);
    for (int32_t py = 0; py < kScreenW - kLineTop; ++py)
        for (int32_t px = 0; px < kScreenH; ++px)
            back.pixels[(kScreenH - 1 - px) * kScreenW + (kLineTop + py)] = band.pixels[py * kScreenW + px];
}

void drawOverTitle(const Game& game, GameData& data, const Screens& s) {
    if (game.phase != Picture || game.pictureIndex != 0) return;
    if (s.byTouch) tapToStart(data.back);
    if (!data.resumeLoaded) return;
    const int32_t reached = game.progress.highestLevel == kLevelCount ? kLevelCount - 1 : game.progress.highestLevel;
    if (data.resume.level < 0 || data.resume.level > reached) return;
    static BackBuffer band;
    copyBand(data.back, band, true);
    const Ink ink{&band, 0};
    char line[64];
    std::snprintf(line, sizeof line, tr("saved game: level %d"), static_cast<int>(data.resume.level));
    const int32_t w = textWidth(faceBold(), line) + 12;
    fillRect(ink, 120 - w / 2, 4, w, faceBold().lineHeight + 3, colour::slab, 200);
    drawTextAligned(ink, faceBold(), 120, 5 + faceBold().ascent, line, colour::pale, Align::Centre);
    copyBand(data.back, band, false);
}

}  // namespace bd::screens
