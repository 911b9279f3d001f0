/*
 * Drives the player's controls from raw key and pen events to the state they change in Game.
 * Events enter through gameWindowEvent, which records them as input; readDirectionKeys then turns
 * keys into a direction or a button's action, and touchMenu turns taps into menu actions and draws
 * the open menu. Most results are requests in game->progress and a direction in frameInput.key,
 * which the tests read directly. The order matters: an event has to be delivered before the call
 * that reads it, and a press is used up by that call. The last test stands apart and checks only
 * the menu's button pictures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/folder_seam.h"
#include "game/controls.h"
#include "game/window.h"
#include "platform/headless/clock_events.h"
#include "world/datafolder.h"

using namespace bd;

namespace {

struct Controls : ::testing::Test {
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<GameData> data = std::make_unique<GameData>();
    std::unique_ptr<BackBuffer> back = std::make_unique<BackBuffer>();

    // The data folder and the headless platform keep state outside the Game, so they are reset
    // before each test. The phase is set to Playing because the menu and several of the buttons
    // act only in play.
    void SetUp() override {
        resetDataFolderForTests();
        headless::reset();
        game->phase = Playing;
    }
    void TearDown() override { resetDataFolderForTests(); }

    void down(int key) { gameWindowEvent(*game, *data, PlatformEvent{EventKind::CodeDown, key, 0, 0}); }
    void up(int key) { gameWindowEvent(*game, *data, PlatformEvent{EventKind::CodeUp, key, 0, 0}); }
    // A key pressed and read by the loop before it is released.
    int press(int key) {
        // The read has to come between the two events, as the loop would do it. The result is 1
        // when a key was acted on.
        down(key);
        int acted = readDirectionKeys(*game);
        up(key);
        return acted;
    }

    // A tap at back-buffer column u, row v, as the device is held now, handled by one frame.
    void tap(int32_t u, int32_t v) {
        // The inverse of the turn from screen to picture. The first way round, column 150, row 19
        // is touched at x = 239 - 19 = 220, y = 150. Turned over, the same screen point is column
        // 319 - 150 = 169, row 220.
        int32_t x = game->screenFlipped ? v : 239 - v;
        int32_t y = game->screenFlipped ? 319 - u : u;
        gameWindowEvent(*game, *data, PlatformEvent{EventKind::PenDown, 0, x, y});
        touchMenu(*game, *back);
        gameWindowEvent(*game, *data, PlatformEvent{EventKind::PenUp, 0, x, y});
    }
    void openMenu() {
        // Column 0, row 0 lies on no button, and a closed menu opens at a tap anywhere. The menu
        // must be closed before this call, since such a tap on an open one closes it.
        tap(0, 0);
        ASSERT_EQ(game->menuShown, 1);
    }
};

}  // namespace

TEST_F(Controls, DirectionKeysInBothTurns) {
    struct Case {
        int32_t flipped;
        int key;
        int32_t direction;
    };
    // Directions are 1 down, 2 up, 3 right and 4 left as the player sees them. Turned over, each
    // key gives the opposite one: the down key gives 2 and the left key 3.
    const Case cases[] = {
        {0, kKeyUp, 2}, {0, kKeyRight, 3}, {0, kKeyDown, 1}, {0, kKeyLeft, 4},
        {1, kKeyDown, 2}, {1, kKeyLeft, 3}, {1, kKeyUp, 1}, {1, kKeyRight, 4},
    };
    for (const Case& c : cases) {
        game->screenFlipped = c.flipped;
        // Cleared so that a direction left by the case before cannot pass for this one's.
        game->frameInput.key = 0;
        game->tick.tickCounter = 1;
        down(c.key);
        EXPECT_EQ(readDirectionKeys(*game), 1);
        EXPECT_EQ(game->frameInput.key, c.direction) << "key " << c.key << " flipped " << c.flipped;
        EXPECT_EQ(game->tick.tickCounter, 1) << "the frame's step (stepFrame) brings the rules forward, not the keys";
        EXPECT_EQ(game->input.keyPressed[c.key], 0) << "the press is consumed";
        EXPECT_EQ(readDirectionKeys(*game), 0) << "a held key acts once";
        // Without the release the next case's key would be a second direction while one is held,
        // and would be refused.
        up(c.key);
    }
}

TEST_F(Controls, SecondDirectionWhileOneIsHeldIsRefused) {
    EXPECT_EQ(press(kKeyLeft), 1);
    down(kKeyLeft);  // held again, and read
    EXPECT_EQ(readDirectionKeys(*game), 1);
    game->frameInput.key = 0;
    down(kKeyUp);
    EXPECT_EQ(readDirectionKeys(*game), 0);
    EXPECT_EQ(game->frameInput.key, 0);
    EXPECT_EQ(game->input.keyHeld[kKeyUp], 0) << "the refused key no longer counts as held";
    // Once both keys are released the refused one works again, as the press below shows.
    up(kKeyLeft);
    up(kKeyUp);
    EXPECT_EQ(press(kKeyUp), 1);
    EXPECT_EQ(game->frameInput.key, 2);
}

TEST_F(Controls, DirectionComesBeforeTheButtons) {
    // Restart is pressed first and still waits: one call does one action, and a direction goes
    // ahead of the buttons. The button's press is kept for the next call.
    down(kKeyRestart);
    down(kKeyDown);
    EXPECT_EQ(readDirectionKeys(*game), 1);
    EXPECT_EQ(game->frameInput.key, 1);
    EXPECT_EQ(game->progress.restartRequest, 0);
    EXPECT_EQ(readDirectionKeys(*game), 1);
    EXPECT_EQ(game->progress.restartRequest, 1);
}

TEST_F(Controls, ButtonKeys) {
    struct Case {
        const char* what;
        int32_t phase, level, highest;
        int key;
        int32_t wantPhase, wantLevel, wantAdvance, wantRestart;
    };
    // Previous sets the level two back and asks for an advance: from 5 it leaves 3 with the
    // request set. Next sets the same request and leaves the level alone, so the advance supplies
    // the one step up. From the end picture previous also returns the phase to Playing. Next needs
    // a level below the highest reached, and restart needs play.
    const Case cases[] = {
        {"previous at level 0 does nothing", Playing, 0, 9, kKeyPrevLevel, Playing, 0, 0, 0},
        {"previous at level 5", Playing, 5, 9, kKeyPrevLevel, Playing, 3, 1, 0},
        {"second previous code", Playing, 5, 9, kKeyPrevLevel2, Playing, 3, 1, 0},
        {"previous on the end picture", Picture, 51, 51, kKeyPrevLevel, Playing, 49, 1, 0},
        {"next at the highest level does nothing", Playing, 9, 9, kKeyNextLevel, Playing, 9, 0, 0},
        {"next below the highest level", Playing, 50, 51, kKeyNextLevel2, Playing, 50, 1, 0},
        {"next outside play does nothing", Picture, 3, 9, kKeyNextLevel, Picture, 3, 0, 0},
        {"leave picture", Picture, 4, 9, kKeyLeavePicture, Resume, 4, 0, 0},
        {"leave picture, second code", Picture, 4, 9, kKeyLeavePicture2, Resume, 4, 0, 0},
        {"leave picture while playing does nothing", Playing, 4, 9, kKeyLeavePicture, Playing, 4, 0, 0},
        {"restart", Playing, 4, 9, kKeyRestart2, Playing, 4, 0, 1},
        {"restart outside play does nothing", Picture, 4, 9, kKeyRestart, Picture, 4, 0, 0},
    };
    for (const Case& c : cases) {
        // A new Game for each case, so that no request or held key is carried over from the last.
        game = std::make_unique<Game>();
        game->phase = c.phase;
        game->progress.level = c.level;
        game->progress.highestLevel = c.highest;
        EXPECT_EQ(press(c.key), 1) << c.what << ": a button always counts as acted on";
        EXPECT_EQ(game->phase, c.wantPhase) << c.what;
        EXPECT_EQ(game->progress.level, c.wantLevel) << c.what;
        EXPECT_EQ(game->progress.advanceRequest, c.wantAdvance) << c.what;
        EXPECT_EQ(game->progress.restartRequest, c.wantRestart) << c.what;
    }
}

TEST_F(Controls, BothCodesOfAButtonAreClearedTogether) {
    game->progress.level = 8;
    down(kKeyPrevLevel);
    down(kKeyPrevLevel2);
    // The first call takes the two steps back once, 8 to 6, and uses up both codes. If only one
    // were cleared, the second call would go back again.
    EXPECT_EQ(readDirectionKeys(*game), 1);
    EXPECT_EQ(game->progress.level, 6);
    EXPECT_EQ(readDirectionKeys(*game), 0) << "one action for the pair";
}

TEST_F(Controls, FirstTapOpensTheMenuThenRestartActsAndCloses) {
    // The stylus fields are set directly here, without events. The first tap is already on the
    // restart button's place, so it shows that opening the menu does not also press what lies
    // beneath.
    game->input.stylusX = 220;
    game->input.stylusY = 150;
    game->input.stylusDown = 1;
    touchMenu(*game, *back);
    EXPECT_EQ(game->menuShown, 1);
    EXPECT_EQ(game->progress.restartRequest, 0) << "the opening tap does nothing else";
    // Screen (220, 150) is column 150, row 19 of the picture: the restart button.
    game->input.stylusDown = 1;
    touchMenu(*game, *back);
    EXPECT_EQ(game->progress.restartRequest, 1);
    EXPECT_EQ(game->menuShown, 0);
    EXPECT_EQ(game->input.stylusDown, 0);
}

TEST_F(Controls, ButtonBoundsAreExclusive) {
    struct Case {
        int32_t u, v;
        bool restarts;
    };
    // The button's edges are columns 96 and 224 and rows 10 and 42, and a tap on an edge misses.
    // So 97 to 223 and 11 to 41 are inside, and row 45 falls in the gap before the next button.
    const Case cases[] = {
        {97, 11, true},  {223, 41, true}, {96, 20, false}, {224, 20, false},
        {150, 10, false}, {150, 42, false}, {150, 45, false},
    };
    for (const Case& c : cases) {
        // Cleared because nothing here consumes the request, and one from an earlier case would
        // look like a hit.
        game->progress.restartRequest = 0;
        openMenu();
        tap(c.u, c.v);
        EXPECT_EQ(game->progress.restartRequest, c.restarts ? 1 : 0) << c.u << ", " << c.v;
        EXPECT_EQ(game->menuShown, 0) << "any tap but the level button closes the menu";
    }
}

TEST_F(Controls, LevelButtonStepsAndStaysOpen) {
    game->progress.level = 4;
    game->progress.highestLevel = 4;
    openMenu();
    tap(200, 60);  // right half at the highest level: nothing
    EXPECT_EQ(game->progress.advanceRequest, 0);
    EXPECT_EQ(game->menuShown, 1);
    // The button's middle is 96 + 64 = 160, and the right half begins at 161. The left half works
    // like the previous key: 4 becomes 2 with an advance asked for.
    tap(160, 60);  // u 160 is still the left half
    EXPECT_EQ(game->progress.level, 2);
    EXPECT_EQ(game->progress.advanceRequest, 1);
    EXPECT_EQ(game->menuShown, 1);
    // The values go by the order of Progress's members, so this line depends on that order. It
    // gives level 0, no requests and 3 as the highest level.
    game->progress = Progress{0, 0, 0, 3};
    tap(100, 81);  // left half at level 0: nothing, still open
    EXPECT_EQ(game->progress.level, 0);
    EXPECT_EQ(game->progress.advanceRequest, 0);
    // Column 161 and row 51 are the first ones inside the right half. Level 0 is below the
    // highest, 3, so the advance is asked for.
    tap(161, 51);
    EXPECT_EQ(game->progress.advanceRequest, 1);
    EXPECT_EQ(game->menuShown, 1);
}

TEST_F(Controls, ReverseMirrorsTheNextTap) {
    openMenu();
    tap(150, 160);
    EXPECT_EQ(game->screenFlipped, 1);
    EXPECT_EQ(game->menuShown, 0);
    // Screen (220, 150) is the restart button; turned over, the same spot is column 169,
    // row 220 of the picture: the exit button.
    openMenu();
    game->input.stylusX = 220;
    game->input.stylusY = 150;
    game->input.stylusDown = 1;
    touchMenu(*game, *back);
    EXPECT_EQ(game->progress.restartRequest, 0);
    EXPECT_EQ(quitRequested, 1);
    // Reverse again: back to the first turn.
    openMenu();
    // tap works from the present turn, so the same button is reached by its place in the picture
    // although the screen point is another.
    tap(150, 181);
    EXPECT_EQ(game->screenFlipped, 0);
}

TEST_F(Controls, MenuClosesAndDropsTheTapOutsidePlay) {
    openMenu();
    // The phase changes while the menu is open, so the next frame has to close it and use up the
    // waiting tap.
    game->phase = Picture;
    game->input.stylusDown = 1;
    touchMenu(*game, *back);
    EXPECT_EQ(game->menuShown, 0);
    EXPECT_EQ(game->input.stylusDown, 0);
    // The opening tap was handled with the same buffer, so this also shows that the frame that
    // opens the menu draws nothing.
    for (uint16_t p : back->pixels) ASSERT_EQ(p, 0) << "nothing is drawn";
}

TEST_F(Controls, OpenMenuDrawsItsButtonsOverTheFrame) {
    openMenu();
    // A frame without a new tap: the menu stays open and is drawn.
    touchMenu(*game, *back);
    const int tops[4] = {10, 50, 150, 190};
    for (int b = 0; b < 4; ++b) {
        for (int r = 0; r < kButtonH; ++r) {
            // For r 0 this is row top + kButtonH and for the last r it is top + 1. The picture
            // thus covers the rows below top, and row top itself keeps the frame's pixels, which
            // is checked after the loop.
            int y = tops[b] + kButtonH - r;  // stored bottom row first
            for (int c = 0; c < kButtonW; ++c)
                ASSERT_EQ(back->pixels[y * kScreenW + 96 + c], kMenuButtonPixels[b][r * kButtonW + c]) << b;
        }
        for (int c = 0; c < kButtonW; ++c) ASSERT_EQ(back->pixels[tops[b] * kScreenW + 96 + c], 0) << "row top is left";
    }
}

TEST(MenuButtons, EachLabelStandsOutLightOnDarkStone) {
    // The label is light text on a dark slab: every button (each half of the level button) holds
    // bright pixels in its middle band and is mostly dark.
    auto brightness = [](uint16_t p) { return ((p >> 11) * 255 / 31 + ((p >> 5) & 63) * 255 / 63 + (p & 31) * 255 / 31) / 3; };
    struct Area {
        int button, x0, x1;
    };
    // x1 is exclusive. Button 1 is measured in two halves because each has a label of its own, and
    // one bright half could otherwise hide an empty one.
    const Area areas[] = {{0, 0, 128}, {1, 0, 64}, {1, 64, 128}, {2, 0, 128}, {3, 0, 128}};
    for (const Area& a : areas) {
        int bright = 0, dark = 0, total = 0;
        for (int r = 0; r < kButtonH; ++r)
            for (int c = a.x0; c < a.x1; ++c) {
                // The 5, 6 and 5 bit channels are each scaled to 0..255 and averaged: 0xffff gives
                // 255, pure green 0x07e0 gives 85.
                int v = brightness(kMenuButtonPixels[a.button][r * kButtonW + c]);
                ++total;
                // Only rows 7 to 25 count for the label, so a light rim along the top or bottom
                // cannot pass for text. Dark pixels are counted over all rows, and values from 110
                // to 200 count as neither.
                if (v > 200 && r > 6 && r < 26) ++bright;
                if (v < 110) ++dark;
            }
        EXPECT_GT(bright, 40) << "button " << a.button << " from column " << a.x0;
        // Doubling the count asks for more than half without the rounding of a division.
        EXPECT_GT(dark * 2, total) << "button " << a.button;
    }
}
