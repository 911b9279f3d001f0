// The display writers on the headless panel: the choice of writer, the two turns, and the
// back buffer left black.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/display.h"
#include "platform/headless/panel.h"
#include "platform/api/platform.h"

using namespace bd;

namespace {

// Every back-buffer pixel different: value (x, y) = y * 320 + x + 1 (never 0).
void fillCoded(BackBuffer& b) {
    // Fills in index order and casts to 16 bits, so coded() has to keep the same row-major formula
    // and the same cast for the two to agree.
    for (int i = 0; i < kScreenW * kScreenH; ++i) b.pixels[i] = static_cast<uint16_t>(i + 1);
}
// Works out the value fillCoded gives a pixel from its coordinates. The cast keeps the low 16
// bits: (319, 239) gives 239 * 320 + 320 = 76800, stored as 11264.
uint16_t coded(int x, int y) { return static_cast<uint16_t>(y * kScreenW + x + 1); }

std::vector<uint16_t> readPanel() {
    // Prefilled with a value that is not black, so entries the read leaves untouched cannot pass
    // for a cleared panel.
    std::vector<uint16_t> out(kPanelW * kPanelH, 0xDEAD);
    EXPECT_EQ(platformReadPanel(out.data()), 1);
    return out;
}
uint16_t panel(const std::vector<uint16_t>& p, int c, int r) { return p[r * kPanelW + c]; }

// Runs a writer on the coded frame; the panel as read back.
std::vector<uint16_t> show(DisplayWriter writer, const Game& game) {
    auto b = std::make_unique<BackBuffer>();
    fillCoded(*b);
    // The writer is called directly here, without selectDisplayWriter, so the matching layout has
    // to be set before it runs.
    platformSetPanelLayout(panelLayoutOf(writer));
    writer(game, *b);
    for (uint16_t v : b->pixels) EXPECT_EQ(v, 0);
    return readPanel();
}

}  // namespace

// The first writer's panel is checked pixel by pixel against the coded frame; the other two only
// have to equal that panel, which proves them by comparison.
TEST(DisplayWriters, AllThreeShowTheSamePictureInBothTurns) {
    const DisplayWriter writers[] = {writeDisplayStandard, writeDisplayAlt, writeDisplayDirect};
    for (int flipped = 0; flipped < 2; ++flipped) {
        auto game = std::make_unique<Game>();
        game->phase = Playing;
        game->screenFlipped = flipped;
        std::vector<uint16_t> first;
        for (DisplayWriter w : writers) {
            std::vector<uint16_t> p = show(w, *game);
            if (first.empty()) {
                first = p;
                // Every back-buffer pixel lands on the panel once, in the turn's place.
                for (int y = 0; y < kScreenH; ++y)
                    for (int x = 0; x < kScreenW; ++x) {
                        // Buffer rows become panel columns. Pixel (10, 20) lands at column 219,
                        // row 10 unflipped, and at column 20, row 309 flipped, which is the same
                        // picture turned by 180 degrees.
                        int c = flipped ? y : 239 - y, r = flipped ? 319 - x : x;
                        // ASSERT ends the test at the first misplaced pixel instead of reporting
                        // up to 76800 of them.
                        ASSERT_EQ(panel(p, c, r), coded(x, y)) << x << "," << y << " flipped " << flipped;
                    }
            } else {
                EXPECT_TRUE(p == first) << "writer " << (w == writeDisplayAlt ? "alt" : "direct");
            }
        }
        // The corners, named.
        EXPECT_EQ(panel(first, flipped ? 0 : 239, flipped ? 319 : 0), coded(0, 0));
        EXPECT_EQ(panel(first, flipped ? 239 : 0, flipped ? 0 : 319), coded(319, 239));
    }
}

TEST(DisplayWriters, OnlyPlayingFramesAreFlipped) {
    for (int32_t phase : {Starting, Picture, Resume}) {
        auto game = std::make_unique<Game>();
        game->phase = phase;
        // The flag is set in each round, yet the corners expected below are the unflipped ones, so
        // the phase alone must overrule it.
        game->screenFlipped = 1;
        std::vector<uint16_t> p = show(writeDisplayAlt, *game);
        EXPECT_EQ(panel(p, 239, 0), coded(0, 0)) << phase;
        EXPECT_EQ(panel(p, 0, 319), coded(319, 239)) << phase;
    }
}

TEST(DisplayWriters, WithoutAFrameBufferTheBufferIsStillCleared) {
    auto game = std::make_unique<Game>();
    for (DisplayWriter w : {writeDisplayStandard, writeDisplayAlt, writeDisplayDirect}) {
        platformSetPanelLayout(panelLayoutOf(w));
        auto blank = std::make_unique<BackBuffer>();
        w(*game, *blank);  // a black frame on the panel
        // Counted after the black frame, so that a frame shown while the panel is unavailable
        // would change the number.
        int32_t shown = headlessFramesShown();
        headlessSetPanelAvailable(0);
        auto b = std::make_unique<BackBuffer>();
        fillCoded(*b);
        w(*game, *b);
        // Restored before readPanel, which expects success, and ahead of the ASSERTs, whose early
        // return would otherwise leave the panel unavailable for later tests.
        headlessSetPanelAvailable(1);
        for (uint16_t v : b->pixels) ASSERT_EQ(v, 0);
        EXPECT_EQ(headlessFramesShown(), shown);
        for (uint16_t v : readPanel()) ASSERT_EQ(v, 0);  // the panel was not written
    }
}

TEST(DisplaySelection, ByTheOemString) {
    // The prefix match is case-sensitive and starts at the first character. Only the "Compaq"
    // names go on to the fifteenth character, where '8' picks the direct writer.
    const struct {
        const char16_t* oem;
        DisplayWriter expected;
    } cases[] = {
        {u"Compaq iPAQ H3800", writeDisplayDirect},    // fifteenth character '8'
        {u"Compaq iPAQ H3600", writeDisplayAlt},
        {u"Compaq iPAQ H38", writeDisplayDirect},      // exactly fifteen characters
        {u"Compaq iPAQ H3", writeDisplayAlt},          // only fourteen
        {u"Compaq", writeDisplayAlt},
        {u"Palmax", writeDisplayAlt},
        {u"Palmax PocketPad 8", writeDisplayAlt},
        {u"palmax", writeDisplayStandard},
        {u"COMPAQ iPAQ H3800", writeDisplayStandard},
        {u"Compa", writeDisplayStandard},
        {u" Compaq", writeDisplayStandard},
        {u"", writeDisplayStandard},
        {nullptr, writeDisplayStandard},
    };
    for (const auto& c : cases) EXPECT_EQ(selectDisplayWriterFor(c.oem), c.expected);

    // Through the panel layer's OEM setting; the panel layout follows the writer.
    headlessSetOemInfo(u"Compaq iPAQ H3870");
    // The call also sets the panel layout as a side effect, so it has to come before the layout
    // check.
    EXPECT_EQ(selectDisplayWriter(), writeDisplayDirect);
    EXPECT_EQ(headlessPanelLayout(), static_cast<int32_t>(PanelLayout::Direct));
    headlessSetOemInfo(u"Palmax");
    EXPECT_EQ(selectDisplayWriter(), writeDisplayAlt);
    EXPECT_EQ(headlessPanelLayout(), static_cast<int32_t>(PanelLayout::Alt));
    headlessSetOemInfo(u"");
    EXPECT_EQ(selectDisplayWriter(), writeDisplayStandard);
    headlessSetOemInfo(nullptr);
    EXPECT_EQ(selectDisplayWriter(), writeDisplayStandard);
    EXPECT_EQ(headlessPanelLayout(), static_cast<int32_t>(PanelLayout::Standard));
}
