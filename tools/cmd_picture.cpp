// barrowdeep-tool picture: a full-screen picture (the title or the controls screen) as the
// game's own loop puts it on the panel, as a PNG. Other front ends compare their screens with it.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/game_run.h"
#include "data/png_io.h"

namespace bd::tool {

namespace {

uint8_t widen5(uint16_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(uint16_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

int runPicture(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, {"--data", "--picture", "--out"}, o, error)) return fail("picture: %s", error.c_str());
    const char* dir = o.get("--data");
    const char* which = o.get("--picture");
    const char* out = o.get("--out");
    if (dir == nullptr) return fail("picture: --data DIR is missing");
    if (out == nullptr) return fail("picture: --out FILE.png is missing");
    const std::string name = which != nullptr ? which : "title";
    if (name != "title" && name != "controls") return fail("picture: --picture is title or controls, not '%s'", name.c_str());

    auto s = newSession();
    struct FreeBank {
        SpriteBank& bank;
        ~FreeBank() { freeSpriteBank(bank); }
    } freeBank{s->data.loaded.sprites};
    std::string levels = inFolder(dir, "MapData.dat");
    std::string graphics = inFolder(dir, "GrDataC.dat");
    if (!loadLevelFileFrom(s->data.loaded.levels, levels.c_str()))
        return fail("picture: %s is missing or not a level file that the game accepts", levels.c_str());
    if (!loadSpriteBankFrom(s->data.loaded.sprites, graphics.c_str()))
        return fail("picture: %s is missing or not a graphics file that the game accepts", graphics.c_str());

    // A fresh start: the first frame draws the title; an arrow key moves on to the controls.
    headless::reset();
    openGame(s->game, 0);
    s->data.saveProgressOn = 0;
    s->data.writeDisplay = selectDisplayWriter();
    framePass(s->game, s->data);
    if (name == "controls") {
        headless::pushKey(EventKind::CodeDown, 38);
        framePass(s->game, s->data);  // the press
        framePass(s->game, s->data);  // read: the controls screen is next
        headless::pushKey(EventKind::CodeUp, 38);
        framePass(s->game, s->data);  // the release
        headless::advanceTicks(kFramePeriodMs + 1);
        framePass(s->game, s->data);
    }

    std::vector<uint16_t> panel(static_cast<size_t>(kPanelW) * kPanelH);
    if (!platformReadPanel(panel.data())) return fail("picture: the panel cannot be read");
    png::Image img;
    img.width = kPanelW;
    img.height = kPanelH;
    img.rgba.resize(panel.size() * 4);
    for (size_t i = 0; i < panel.size(); ++i) {
        const uint16_t v = panel[i];
        img.rgba[4 * i] = widen5(v >> 11);
        img.rgba[4 * i + 1] = widen6((v >> 5) & 63);
        img.rgba[4 * i + 2] = widen5(v & 31);
        img.rgba[4 * i + 3] = 255;
    }
    if (!png::writePng(out, img, error)) return fail("picture: %s", error.c_str());
    return 0;
}

ToolCommand picture{"picture", "picture --data DIR [--picture title|controls] --out FILE.png   a full-screen picture as the game shows it",
                    runPicture};

}  // namespace

}  // namespace bd::tool
