// barrowdeep-tool render: a frame as the player sees it, as a PNG.
#include <cstdio>
#include <string>

#include "game/screens.h"
#include "tools/game_run.h"
#include "data/png_io.h"

namespace bd::tool {

namespace {

// The frame that the display writer is handed, caught on its way to the panel.
struct Capture {
    DisplayWriter realWriter;
    BackBuffer back;
    int32_t phase;
};
Capture* capture = nullptr;

void captureAndWrite(const Game& g, BackBuffer& back) {
    capture->back = back;
    capture->phase = g.phase;
    if (capture->realWriter != nullptr) capture->realWriter(g, back);
}

uint8_t widen5(uint16_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t widen6(uint16_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// As the player holds the device: a level landscape (either way round, the picture stands
// upright for the player); a full-screen picture upright on the portrait screen.
png::Image upright(const Capture& c, int32_t scale) {
    bool landscape = c.phase == Playing;
    int32_t w = landscape ? kScreenW : kScreenH, h = landscape ? kScreenH : kScreenW;
    png::Image img;
    img.width = w * scale;
    img.height = h * scale;
    img.rgba.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            int32_t px = x / scale, py = y / scale;
            // The normal turn puts back-buffer (bx, by) on panel column 239 - by, row bx.
            uint16_t v = landscape ? c.back.pixels[py * kScreenW + px] : c.back.pixels[(239 - px) * kScreenW + py];
            uint8_t* o = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
            o[0] = widen5(v >> 11);
            o[1] = widen6((v >> 5) & 63);
            o[2] = widen5(v & 31);
            o[3] = 255;
        }
    }
    return img;
}

int runRender(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, {"--data", "--level", "--script", "--frame", "--scale", "--out", "--screens"}, o, error))
        return fail("render: %s", error.c_str());
    const char* dir = o.get("--data");
    const char* out = o.get("--out");
    if (dir == nullptr) return fail("render: --data DIR is missing");
    if (out == nullptr) return fail("render: --out FILE.png is missing");
    int32_t n = 0, scale = 1, frame = 0;
    std::vector<ScriptRun> steps;
    if (!parseLevelOption(o, n) || !loadScriptOption(o, steps)) return 2;
    if (o.get("--scale") != nullptr && !parseNumber(o.get("--scale"), 1, 8, scale))
        return fail("render: --scale '%s' is not a whole number 1 to 8", o.get("--scale"));
    if (o.get("--frame") != nullptr && !parseNumber(o.get("--frame"), 1, kMaxScriptCount, frame))
        return fail("render: --frame '%s' is not a frame number 1 to %d", o.get("--frame"), kMaxScriptCount);
    if (frame == 0) {
        // The last frame of the script, or the first frame of the level without one.
        int64_t scripted = scriptFrames(steps);
        frame = scripted > 0 ? static_cast<int32_t>(scripted < kMaxScriptCount ? scripted : kMaxScriptCount) : 1;
    }

    auto s = newSession();
    // The game keeps its pictures for the whole run; a tool gives them back when it is done.
    struct FreeBank {
        SpriteBank& bank;
        ~FreeBank() { freeSpriteBank(bank); }
    } freeBank{s->data.loaded.sprites};
    std::string levels = inFolder(dir, "MapData.dat");
    std::string graphics = inFolder(dir, "GrDataC.dat");
    if (!loadLevelFileFrom(s->data.loaded.levels, levels.c_str()))
        return fail("render: %s is missing or not a level file that the game accepts", levels.c_str());
    if (!loadSpriteBankFrom(s->data.loaded.sprites, graphics.c_str()))
        return fail("render: %s is missing or not a graphics file that the game accepts", graphics.c_str());

    auto caught = std::make_unique<Capture>();
    capture = caught.get();
    caught->realWriter = selectDisplayWriter();
    s->data.writeDisplay = captureAndWrite;
    startAtLevel(*s, n);
    // With --screens on: what the desktop game draws over the level as well (its title and
    // note, the moves and time), with the default settings.
    const char* withScreens = o.get("--screens");
    if (withScreens != nullptr && std::string(withScreens) != "on" && std::string(withScreens) != "off")
        return fail("render: --screens wants on or off, not '%s'", withScreens);
    auto screens = std::make_unique<Screens>();
    auto texts = std::make_unique<LevelTexts>();
    Settings settings;
    if (withScreens != nullptr && std::string(withScreens) == "on") {
        defaultSettings(settings);
        resetScreens(*screens);
        char why[200];
        if (loadLevelTextsFrom(inFolder(dir, "LevelText.txt").c_str(), *texts, why, sizeof why)) screens->texts = texts.get();
        screens->settings = &settings;
        s->data.screens = screens.get();
        screensLevelStarted(s->game, *screens);
    }
    struct Watch {
        Session* session;
        int32_t frame;
    } watch{s.get(), frame};
    s->data.afterFrameUser = &watch;
    s->data.afterFrame = [](const Game& g, const GameData&, void* user) {
        auto* w = static_cast<Watch*>(user);
        if (g.loop.frameCount >= w->frame) w->session->stop = 1;
    };
    playScript(*s, steps);
    // A frame beyond the script: timed frames with no key up to it.
    while (!s->stop && s->game.loop.frameCount < frame)
        if (headless::runScriptMove(s->game, s->data, kMoveWait) != headless::StepFrame) break;
    if (s->game.loop.frameCount < frame) return fail("render: the game ran no frame %d", frame);

    png::Image img = upright(*caught, scale);
    if (!png::writePng(out, img, error)) return fail("render: %s", error.c_str());
    return 0;
}

ToolCommand render{"render",
                   "render --data DIR --level N [--script PATH] [--frame K] [--scale S] [--screens on] --out FILE.png   a frame as the player sees it",
                   runRender};

}  // namespace

}  // namespace bd::tool
