#include "game/screens.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/controls.h"
#include "game/editor.h"
#include "game/game.h"
#include "game/screens/screen.h"
#include "game/screens/session.h"
#include "game/text.h"
#include "game/window.h"
#include "gfx/compose.h"
#include "platform/api/platform.h"
#include "world/datafolder.h"

namespace bd {

using namespace screens;

namespace {

constexpr int32_t kBannerOwnRow = -2;   // the banner where the handheld draws it
constexpr int32_t kBannerToPlace = -3;  // a level has started: placed as its first frame is drawn

void drawOpenScreen(const Game& game, GameData& data, Screens& s) {
    BackBuffer& back = data.back;
    if (s.lastLandscape) {
        back = s.lastFrame;
        dimAll(back, 90);
    } else {
        std::memset(back.pixels, 0, sizeof back.pixels);
    }
    const Ink ink = inkFor(game, s, back);
    if (const Screen* screen = screenFor(s.open)) screen->draw(game, s, ink);
}

// Back to the game: a level in play takes its next frame at once; a picture is shown again.
void screenClosed(const Game& game, GameData& data, Screens& s, int32_t kind) {
    if (const Screen* screen = screenFor(kind); screen != nullptr && screen->close != nullptr) screen->close(s);
    if (game.phase == Playing) return;
    drawPictureScreen(game, data.loaded.sprites, data.back);
    screensOverPicture(game, data, s);
    showFrame(game, data);
}

// Escape: back out of whatever is open, innermost first; with nothing open, pause (where the
// game can be left, also from the title).
void goBack(Game& game, Screens& s) {
    if (s.open == ScreenSettings && s.capture != 0) {
        s.capture = 0;
        s.dirty |= 1;
    } else if (s.open == ScreenNone && editorPlaying(s)) {
        backToEditing(game, *s.editor, 0);  // the level played from the editor: back to editing
    } else if (s.open == ScreenEditor) {
        if (!editorBack(game, s)) openScreen(game, s, s.editor->cameFrom == ScreenLevelList ? ScreenLevelList : ScreenNone);
    } else if (s.open != ScreenNone) {
        openScreen(game, s, s.backTo);
    } else if (s.card) {
        s.card = 0;
    } else if (game.menuShown) {
        game.menuShown = 0;
    } else if (s.captionFrames > 0) {
        s.captionFrames = 0;
    } else {
        openScreen(game, s, ScreenPause);
    }
}

}  // namespace

const Screen* screens::screenFor(int32_t kind) {
    switch (kind) {
        case ScreenLevelList: return &kLevelListScreen;
        case ScreenHelp: return &kHelpScreen;
        case ScreenPause: return &kPauseScreen;
        case ScreenSettings: return &kSettingsScreen;
        case ScreenEditor: return &kEditorScreen;
        default: return nullptr;
    }
}

void resetScreens(Screens& s) {
    s.open = ScreenNone;
    s.backTo = ScreenNone;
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
    s.bannerRow = kBannerOwnRow;
    s.bannerGlyphH = 21;
    s.byTouch = 0;
    s.card = 0;
    s.cardPending = 0;
    s.cardLevel = 0;
    s.cardMoves = 0;
    s.cardFrames = 0;
    s.cardNewBest = 0;
    s.cardCanWatch = 0;
    s.cardNotKept = 0;
    std::memset(s.results, 0, sizeof s.results);
    std::memset(s.kept, 0, sizeof s.kept);
    s.lastLandscape = 0;
    s.spoken[0] = '\0';
    s.spokenCount = 0;
    s.saidOpen = ScreenNone;
    s.saidSelected = -1;
    s.saidMenu = 0;
    s.saidPicture = 0;
    s.saidHint[0] = '\0';
}

// Counts ten frames to the second and drops the rest: 754 frames are 75 seconds, written "1:15".
// Minutes are not turned into hours, so a long game shows something like "75:00".
void formatTime(int32_t frames, char* out, int32_t room) {
    const int32_t seconds = frames / 10;
    std::snprintf(out, static_cast<size_t>(room), "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
}

void openScreen(Game& game, Screens& s, int32_t kind) {
    if (kind == ScreenSettings && s.settings == nullptr) return;
    // Escape goes back to the pause menu, or to the editor, that opened the screen.
    const bool under = (s.open == ScreenPause || s.open == ScreenEditor) && kind != ScreenNone && kind != s.open;
    if (!(kind == ScreenEditor && s.open == ScreenEditor)) s.backTo = under ? s.open : ScreenNone;  // the editor anew keeps it
    s.open = kind;
    s.capture = 0;
    s.dirty = 1;
    s.top = 0;
    s.selected = 0;
    if (const Screen* screen = screenFor(kind); screen != nullptr && screen->open != nullptr) screen->open(game, s);
}


int screensBeforeKeys(Game& game, GameData& data, Screens& s) {
    setLargeText(s.settings != nullptr && s.settings->textSize == TextLarge);
    const int32_t before = s.open;
    bool anyKey = game.input.stylusDown != 0;
    for (int k = 0; k < 256; ++k) anyKey = anyKey || game.input.keyPressed[k] != 0;
    if (anyKey) s.dirty |= 1;
    if (pressed(game, kKeyBack)) goBack(game, s);
    if (editorPlaying(s)) {
        // The level from the editor is the only one: no other level, list or pause meanwhile.
        for (int code : {kKeyLevelList, kKeyPause, kKeyPrevLevel, kKeyPrevLevel2, kKeyNextLevel, kKeyNextLevel2}) pressed(game, code);
    }
    if (s.open == ScreenNone && game.input.stylusDown) {
        if (game.phase == Picture) {
            // A tap on a picture (the title, the controls) goes on, as the go-on key does.
            game.input.stylusDown = 0;
            game.input.keyPressed[kKeyLeavePicture] = 1;
        } else if (game.phase == Playing && s.captionFrames > 0 && !s.card && !game.menuShown) {
            // A tap puts the level's note away, as its last line says; the next opens the menu.
            game.input.stylusDown = 0;
            s.captionFrames = 0;
        }
    }
    // The screens' own keys, in any phase.
    if (pressed(game, kKeyHelp)) openScreen(game, s, s.open == ScreenHelp ? (s.backTo == ScreenEditor ? ScreenEditor : ScreenNone) : ScreenHelp);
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
    // Undo, redo and hints pass on to the session's own keys.
    if (offersReplay(s) && s.card && s.cardCanWatch && pressed(game, kKeyWatch)) {
        s.card = 0;
        if (s.session != nullptr) watchBest(game, *s.session, s.cardLevel);
    }
    pressed(game, kKeyWholeMap);  // held, not pressed, is what counts

    if (s.open == ScreenNone) {
        if (before != ScreenNone) screenClosed(game, data, s, before);
        // Any key puts the card away, or else the note; the key itself still does what it does.
        anyKey = false;
        for (int k = 0; k < 256; ++k) anyKey = anyKey || game.input.keyPressed[k] != 0;
        if (anyKey && s.card) s.card = 0;
        else if (anyKey) s.captionFrames = 0;
        // Taps on the card's entries belong to the card, not the touch menu.
        if (s.card && game.input.stylusDown && game.phase == Playing) {
            int32_t x = 0, y = 0;
            tapOf(game, s, x, y);
            if (x >= 70 && x < 250) {
                const int32_t row = screens::cardRowAt(y);
                if (row == 1) {
                    // Play again: as the previous-level key does it.
                    game.progress.level -= 2;
                    game.progress.advanceRequest = 1;
                } else if (row == 2 && offersReplay(s) && s.cardCanWatch) {
                    if (s.session != nullptr) watchBest(game, *s.session, s.cardLevel);
                }
            }
            s.card = 0;
        }
        return 0;
    }
    // The one place where the open screen is asked what its keys do.
    const int32_t shown = s.open;
    if (const Screen* screen = screenFor(s.open)) screen->keys(game, s);
    if (quitRequested) quitFromScreens(game, data);  // the pause menu's Quit: at once
    // Nothing the handheld's keys ask for happens behind an open screen.
    for (int k = 0; k < 256; ++k)
        if (k != kExitKey) game.input.keyPressed[k] = 0;
    game.input.stylusDown = 0;
    if (s.open == ScreenNone) {
        screenClosed(game, data, s, shown);
        s.saidOpen = ScreenNone;
        return 0;
    }
    if (s.open != s.saidOpen || s.selected != s.saidSelected) {
        s.saidOpen = s.open;
        s.saidSelected = s.selected;
        sayOpenScreen(game, s);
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

int32_t bannerRowFor(const Game& game, Screens* s, const SpriteBank& bank) {
    if (s != nullptr && s->bannerRow == kBannerToPlace) placeBanner(game, *s, bank);
    return s == nullptr || s->bannerRow == kBannerOwnRow ? bannerRowOf(game) : s->bannerRow;
}

void screensAfterKeys(Game& game, Screens& s, int keyActed) {
    // A direction accepted in play: one more move on the strip, and the banner has had its say.
    if (keyActed && game.phase == Playing && game.frameInput.key != 0) {
        ++s.moves;
        s.bannerRow = -1;
    }
}

// Notes whether an advance or restart is waiting as the frame begins. It has to be read before the
// request is served, because screensAfterPhase can no longer tell a level that has just started
// from one already running.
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
        if (s.card) sayCard(s);
    }
    if (game.phase != Picture) s.saidPicture = 0;
    if (w.starting && game.phase == Playing && game.progress.level >= 0 && game.progress.level < kLevelCount) {
        screensLevelStarted(game, s);
        if (!cardNow) s.card = 0;  // another level, or the same again: the card goes
    }
}

void screensLevelStarted(const Game& game, Screens& s) {
    const int32_t level = game.progress.level;
    if (s.session != nullptr && level >= 0 && level < kLevelCount) {
        s.kept[level] = LevelResult{};
        keptResult(*s.session, level, s.kept[level]);
    }
    s.statLevel = game.progress.level;
    s.moves = 0;
    s.frames = 0;
    s.captionFrames = kCaptionFrames;
    s.titleFrames = kTitleFrames;
    s.bannerRow = kBannerToPlace;
}

void screensAfterCompose(Game& game, GameData& data, Screens& s, const FrameWatch& w) {
    if (game.phase != Playing) return;
    if (editorPlaying(s) && !w.starting && !w.advanceBefore && game.progress.advanceRequest) {
        backToEditing(game, *s.editor, 1);  // the editor's level finished: back to editing it
        return;
    }
    if (s.moves > 0) ++s.frames;  // without a session: the clock from the first key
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
        // The card offers only a replay that is there (the finish's own may not have been written).
        s.cardNotKept = data.replayUnsaved;
        LevelResult kept{};
        if (s.session != nullptr) keptResult(*s.session, level, kept);
        s.cardCanWatch = s.session != nullptr ? kept.finished : s.offerReplay;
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
    // Under the touch menu the title and the note would be hidden: they wait until it closes.
    const bool menu = touchMenuDrawnThisFrame(game) != 0;
    if (s.titleFrames > 0 && !menu) {
        --s.titleFrames;
        drawTitlePlate(game, s, ink);
    }
    Rect caption{0, 0, 0, 0};
    if (s.captionFrames == kCaptionFrames && !menu) sayNote(game, s);
    if (menu && !s.saidMenu) sayTouchMenu(s);
    s.saidMenu = menu ? 1 : 0;
    if (s.captionFrames > 0 && !menu) {
        --s.captionFrames;
        caption = drawCaption(game, s, ink);
    }
    if (menu) caption = drawMenuClose(ink);
    drawStatus(game, s, ink, caption);
    drawTold(data, s, ink, caption, menu);
}

void screensOverPicture(const Game& game, GameData& data, Screens& s) {
    drawOverTitle(game, data, s);
    if (game.phase == Picture && s.saidPicture != game.pictureIndex + 1) {
        s.saidPicture = game.pictureIndex + 1;
        sayPicture(game, s);
    }
}

// Keeps a copy of the frame as the dimmed background for drawOpenScreen, together with whether it
// came from play; other pictures are kept but not used there.
void screensBeforeDisplay(const Game& game, const BackBuffer& back, Screens& s) {
    s.lastFrame = back;
    s.lastLandscape = game.phase == Playing ? 1 : 0;
}

void screensFocusLost(Game& game, Screens& s) {
    if (game.phase == Playing && s.open == ScreenNone && !editorPlaying(s)) openScreen(game, s, ScreenPause);
}

}  // namespace bd
