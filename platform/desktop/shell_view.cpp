/*
 * Turns the panel's memory into the upright picture for a window, places that picture in the
 * window and maps a click back to the panel. viewToPanel and panelIndex carry the geometry: the
 * first goes from picture to panel pixel, the second from panel pixel to memory index. composeView
 * uses both, windowToPen only the first, so picture and clicks turn alike. The functions keep no
 * state.
 */
#include "platform/desktop/shell_view.h"

namespace bd::shell {

int32_t panelBaseIndex(PanelLayout layout) {
    switch (layout) {
        case PanelLayout::Alt: return kPanelH - 1;               // (0, 319) is the lowest
        case PanelLayout::Direct: return kPanelH * (kPanelW - 1);   // (239, 0) is the lowest
        case PanelLayout::Standard: break;
    }
    return 0;
}

// Each layout fills indexes 0 to 76799 once. In Alt, (0, 319) gives 319 + 0 - 319 = 0 and (239, 0)
// gives 319 + 76480 = 76799; Direct runs the opposite way.
int32_t panelIndex(PanelLayout layout, int32_t c, int32_t r) {
    switch (layout) {
        case PanelLayout::Alt: return panelBaseIndex(layout) + kPanelH * c - r;
        case PanelLayout::Direct: return panelBaseIndex(layout) - kPanelH * c + r;
        case PanelLayout::Standard: break;
    }
    return c + kPanelW * r;
}

int32_t viewWidth(ViewTurn turn) { return turn == ViewTurn::Portrait ? kPanelW : kPanelH; }
int32_t viewHeight(ViewTurn turn) { return turn == ViewTurn::Portrait ? kPanelH : kPanelW; }

// In the side views x runs to 319 and y to 239. Picture corner (0, 0) is panel pixel (239, 0) for
// SideLeft and (0, 319) for SideRight.
void viewToPanel(ViewTurn turn, int32_t x, int32_t y, int32_t& c, int32_t& r) {
    switch (turn) {
        case ViewTurn::Portrait:
            c = x;
            r = y;
            return;
        case ViewTurn::SideLeft:  // the writers turn the picture a quarter clockwise
            c = kPanelW - 1 - y;
            r = x;
            return;
        case ViewTurn::SideRight:  // and a quarter the other way for the reversed screen
            c = y;
            r = kPanelH - 1 - x;
            return;
    }
}

// `panelMemory` is the lowest address of the panel's memory, not the pointer a writer gets, as
// panelIndex already includes the base. `out` needs room for 76800 pixels.
void composeView(ViewTurn turn, PanelLayout layout, const uint16_t* panelMemory, uint16_t* out) {
    const int32_t w = viewWidth(turn), h = viewHeight(turn);
    // Along a row of the picture the panel address moves by a fixed step: find where each
    // row starts and how far one pixel to the right goes, then copy.
    for (int32_t y = 0; y < h; ++y) {
        int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        viewToPanel(turn, 0, y, c0, r0);
        viewToPanel(turn, 1, y, c1, r1);
        const int32_t start = panelIndex(layout, c0, r0);
        // The step may be negative. SideLeft gives 240 with Standard, -1 with Alt and 1 with
        // Direct, whose rows already lie as the picture's.
        const int32_t step = panelIndex(layout, c1, r1) - start;
        const uint16_t* src = panelMemory + start;
        uint16_t* dst = out + y * w;
        for (int32_t x = 0; x < w; ++x) dst[x] = src[x * step];
    }
}

PictureRect fitPicture(int32_t windowW, int32_t windowH, int32_t pictureW, int32_t pictureH) {
    PictureRect rect{0, 0, pictureW, pictureH};
    if (windowW <= 0 || windowH <= 0 || pictureW <= 0 || pictureH <= 0) return rect;
    // The smaller quotient fits both ways: a 1000 x 700 window and a 320 x 240 picture give 3 and
    // 2, so 640 x 480 at (180, 110).
    int32_t scale = windowW / pictureW < windowH / pictureH ? windowW / pictureW : windowH / pictureH;
    // Too small for the picture even once: shrink it, keeping its shape.
    if (scale < 1) return fitPictureAnySize(windowW, windowH, pictureW, pictureH);
    rect.w = pictureW * scale;
    rect.h = pictureH * scale;
    rect.x = (windowW - rect.w) / 2;
    rect.y = (windowH - rect.h) / 2;
    return rect;
}

PictureRect fitPictureAnySize(int32_t windowW, int32_t windowH, int32_t pictureW, int32_t pictureH) {
    PictureRect rect{0, 0, pictureW, pictureH};
    if (windowW <= 0 || windowH <= 0 || pictureW <= 0 || pictureH <= 0) return rect;
    // Compares the two ratios by cross-multiplying, in 64 bits against overflow. For 1000 x 700
    // and 320 x 240, 240000 > 224000, so the height decides: 933 x 700 at (33, 0).
    if (int64_t(windowW) * pictureH <= int64_t(windowH) * pictureW) {
        rect.w = windowW;
        rect.h = static_cast<int32_t>(int64_t(windowW) * pictureH / pictureW);
    } else {
        rect.h = windowH;
        rect.w = static_cast<int32_t>(int64_t(windowH) * pictureW / pictureH);
    }
    // Rounding down can reach 0 in a very narrow window; windowToPen would then refuse every
    // click.
    if (rect.w < 1) rect.w = 1;
    if (rect.h < 1) rect.h = 1;
    rect.x = (windowW - rect.w) / 2;
    rect.y = (windowH - rect.h) / 2;
    return rect;
}

int windowToPen(ViewTurn turn, const PictureRect& rect, int32_t wx, int32_t wy, int32_t& penX,
                int32_t& penY) {
    if (rect.w <= 0 || rect.h <= 0) return 0;
    int32_t dx = wx - rect.x, dy = wy - rect.y;
    if (dx < 0 || dy < 0 || dx >= rect.w || dy >= rect.h) return 0;
    // dx is at most rect.w - 1, so rounding down stays inside the picture: with width 640, dx 639
    // gives 319 of 320.
    const int32_t x = static_cast<int32_t>(int64_t(dx) * viewWidth(turn) / rect.w);
    const int32_t y = static_cast<int32_t>(int64_t(dy) * viewHeight(turn) / rect.h);
    viewToPanel(turn, x, y, penX, penY);
    return 1;
}

}  // namespace bd::shell
