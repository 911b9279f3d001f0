// barrowdeep-tool screen-pictures: the player's screens as PNG files, played through the real
// frame loop on the headless platform (for docs/ and the README).
#include <chrono>
#include <cstdio>
#include <thread>
#include <memory>
#include <string>
#include <utility>

#include "game/controls.h"
#include "game/editor.h"
#include "game/screens.h"
#include "game/text.h"
#include "tools/game_run.h"
#include "data/png_io.h"
#include "platform/api/keys.h"
#include "world/objects.h"

namespace bd::tool {

namespace {

struct Shot {
    BackBuffer back;
};
Shot* shot = nullptr;
DisplayWriter realWriter = nullptr;

void catchFrame(const Game& g, BackBuffer& back) {
    shot->back = back;
    if (realWriter != nullptr) realWriter(g, back);
}

png::Image landscape(const BackBuffer& back, int32_t scale) {
    png::Image img;
    img.width = kScreenW * scale;
    img.height = kScreenH * scale;
    img.rgba.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            const uint16_t v = back.pixels[(y / scale) * kScreenW + x / scale];
            uint8_t* o = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
            o[0] = static_cast<uint8_t>((v >> 11) << 3 | (v >> 13));
            o[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2 | ((v >> 9) & 3));
            o[2] = static_cast<uint8_t>((v & 31) << 3 | ((v & 31) >> 2));
            o[3] = 255;
        }
    return img;
}

// A key of the game's own codes: down, the passes it brings, up.
void press(Session& s, int32_t code) {
    headless::pushKey(EventKind::CodeDown, code);
    headless::drainEvents(s.game, s.data);
    framePass(s.game, s.data);
    headless::pushKey(EventKind::CodeUp, code);
    headless::drainEvents(s.game, s.data);
}

void frames(Session& s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) headless::runScriptMove(s.game, s.data, static_cast<ScriptMove>(moveOfLetter('.')));
}

int runScreenPictures(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, {"--data", "--out", "--scale", "--solution"}, o, error))
        return fail("screen-pictures: %s", error.c_str());
    // A script that finishes level 0, for the card.
    std::vector<ScriptMove> solution;
    if (o.get("--solution") != nullptr) {
        std::string text;
        if (!readScriptFile(o.get("--solution"), text, error) || !parseScript(text, o.get("--solution"), solution, error))
            return fail("screen-pictures: %s", error.c_str());
    }
    const char* dir = o.get("--data");
    const char* out = o.get("--out");
    if (dir == nullptr || out == nullptr) return fail("screen-pictures: needs --data DIR and --out DIR");
    int32_t scale = 3;
    if (o.get("--scale") != nullptr && !parseNumber(o.get("--scale"), 1, 8, scale))
        return fail("screen-pictures: --scale '%s' is not a whole number 1 to 8", o.get("--scale"));

    auto s = newSession();
    struct FreeBank {
        SpriteBank& bank;
        ~FreeBank() { freeSpriteBank(bank); }
    } freeBank{s->data.loaded.sprites};
    if (!loadLevelFileFrom(s->data.loaded.levels, inFolder(dir, "MapData.dat").c_str()) ||
        !loadSpriteBankFrom(s->data.loaded.sprites, inFolder(dir, "GrDataC.dat").c_str()))
        return fail("screen-pictures: %s holds no game data that the game accepts", dir);
    auto texts = std::make_unique<LevelTexts>();
    char why[200];
    if (!loadLevelTextsFrom(inFolder(dir, "LevelText.txt").c_str(), *texts, why, sizeof why))
        return fail("screen-pictures: LevelText.txt: %s", why);
    auto screens = std::make_unique<Screens>();
    Settings settings;
    defaultSettings(settings);
    resetScreens(*screens);
    screens->texts = texts.get();
    screens->settings = &settings;
    s->data.screens = screens.get();
    // The card offers the best replay as the game's session does (nothing is played here).
    screens->offerReplay = 1;
    auto caught = std::make_unique<Shot>();
    shot = caught.get();
    realWriter = selectDisplayWriter();
    s->data.writeDisplay = catchFrame;

    auto save = [&](const char* name) {
        const std::string path = inFolder(out, name);
        if (!png::writePng(path, landscape(caught->back, scale), error)) {
            bd::tool::fail("screen-pictures: %s", error.c_str());
            return false;
        }
        return true;
    };
    // A player part of the way through: levels 0 to 11 done, some of them with results.
    headless::reset();
    openGame(s->game, 12);
    s->data.saveProgressOn = 0;
    for (int32_t n = 0; n < 12; ++n) screens->results[n] = LevelResult{1, 14 + 3 * n, 180 + 57 * n, 0};
    frames(*s, 1);                 // the title
    press(*s, kKeyLevelList);      // the list from the title
    press(*s, 37);
    press(*s, 37);
    if (!save("levels.png")) return 1;
    // Level 0 from the list: its title and note.
    press(*s, kKeyPrevLevel);
    press(*s, kKeyPrevLevel);
    press(*s, 39);
    press(*s, 39);
    press(*s, kKeyLeavePicture);
    frames(*s, 4);
    if (!save("note.png")) return 1;
    // A few steps (the first key puts the note away), then the moves and time.
    const char* steps = "RRD";  // along the first corridor of our level 0
    for (const char* c = steps; *c; ++c) headless::runScriptMove(s->game, s->data, static_cast<ScriptMove>(moveOfLetter(*c)));
    frames(*s, 30);
    if (!save("play.png")) return 1;
    press(*s, kKeyHelp);
    if (!save("help.png")) return 1;
    press(*s, kKeyHelp);
    press(*s, kKeyPause);
    if (!save("pause.png")) return 1;
    press(*s, kKeyPause);
    press(*s, kKeySettings);
    press(*s, 37);
    press(*s, 37);
    if (!save("settings.png")) return 1;
    press(*s, kKeySettings);
    // Level 0 to its end: the card over the next level.
    if (!solution.empty()) {
        press(*s, kKeyRestart);
        for (ScriptMove m : solution) headless::runScriptMove(s->game, s->data, m);
        frames(*s, 3);
        if (!save("card.png")) return 1;
        press(*s, kKeyLeavePicture);
    }
    // The whole map of a large level while Tab is held.
    s->game.progress.level = 41;
    s->game.progress.advanceRequest = 1;
    frames(*s, 14);
    headless::pushKey(EventKind::CodeDown, kKeyWholeMap);
    frames(*s, 2);
    if (!save("whole-map.png")) return 1;
    headless::pushKey(EventKind::CodeUp, kKeyWholeMap);
    frames(*s, 1);
    // The touch menu with its new slab over the dimmed map (the first tap puts the note away).
    for (int tap = 0; tap < 2; ++tap) {
        headless::pushPen(EventKind::PenDown, 120, 160);
        headless::drainEvents(s->game, s->data);
        frames(*s, 1);
        headless::pushPen(EventKind::PenUp, 0, 0);
        frames(*s, 2);
    }
    if (!save("menu.png")) return 1;
    // Reverse Screen as the desktop window shows it: the picture turned over, the words upright.
    headless::pushPen(EventKind::PenDown, 239 - 166, 160);
    headless::drainEvents(s->game, s->data);
    frames(*s, 1);
    headless::pushPen(EventKind::PenUp, 0, 0);
    screens->turnedOver = 1;
    press(*s, kKeyInfo);
    frames(*s, 3);
    BackBuffer& b = caught->back;
    for (int32_t i = 0, j = kScreenW * kScreenH - 1; i < j; ++i, --j) std::swap(b.pixels[i], b.pixels[j]);
    if (!save("reversed.png")) return 1;
    // The level editor (last: it leaves the frames after it as they were): a new level, a few
    // things placed, the solver's verdict in; then its keys.
    screens->turnedOver = 0;
    {
        std::string refused;
        if (!openEditor(s->game, s->data, *screens, nullptr, 0, refused)) return fail("screen-pictures: %s", refused.c_str());
        auto key = [&](int32_t k, int32_t mods) {
            headless::pushEvent(PlatformEvent{EventKind::KeyDown, k, 0, 0, mods});
            headless::drainEvents(s->game, s->data);
            framePass(s->game, s->data);
            headless::pushEvent(PlatformEvent{EventKind::KeyUp, k, 0, 0, mods});
            headless::drainEvents(s->game, s->data);
            framePass(s->game, s->data);
        };
        EditorRun& r = *editorRun();
        const struct {
            int32_t x, y, code;
        } placed[] = {{3, 3, Box}, {5, 3, Ball}, {6, 5, Crate}, {4, 6, Keg}, {8, 2, Wall}, {8, 3, Wall}, {8, 5, Wall}, {8, 6, Wall}};
        for (const auto& p : placed) {
            r.cursorX = p.x;
            r.cursorY = p.y;
            r.chosen = p.code;
            key(KeySpace, 0);
        }
        r.cursorX = 5;
        r.cursorY = 4;
        for (int i = 0; i < 3000 && r.verdicts->current().stage != StageDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        key(KeyLeft, 0);
        if (!save("editor.png")) return 1;
        key(KeyF1, 0);
        if (!save("editor-keys.png")) return 1;
        key(KeyEscape, 0);
        key(KeyEscape, 0);
        closeEditorRun();
    }
    return 0;
}

ToolCommand screenPictures{"screen-pictures",
                           "screen-pictures --data DIR --out DIR [--scale S] [--solution LEVEL0.solution]   the player's screens as PNG files",
                           runScreenPictures};

}  // namespace

}  // namespace bd::tool
