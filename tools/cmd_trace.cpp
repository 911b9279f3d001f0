// barrowdeep-tool trace: the simulation frame by frame, as JSON Lines.
#include <cstdio>
#include <string>

#include "tools/game_run.h"

namespace bd::tool {

namespace {

// Appends two lower-case hex digits a byte, high half first and in memory order: the bytes 0x0a
// 0xff become "0aff".
void appendHex(std::string& out, const uint8_t* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
}

// Writes its own leading comma, so it can only follow a member already in the object; printLine
// opens the line with "frame" for that reason. The name goes out unescaped and has to be plain
// text.
void field(std::string& out, const char* name, int64_t value) {
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

void hexField(std::string& out, const char* name, const void* bytes, size_t n) {
    out += ",\"";
    out += name;
    out += "\":\"";
    appendHex(out, static_cast<const uint8_t*>(bytes), n);
    out += '"';
}

// One line; the sound requests are taken from the game as they stand.
void printLine(const Game& g, int64_t frame) {
    std::string out = "{\"frame\":" + std::to_string(frame);
    field(out, "level", g.progress.level);
    field(out, "phase", g.phase);
    field(out, "advanceRequest", g.progress.advanceRequest);
    field(out, "restartRequest", g.progress.restartRequest);
    field(out, "highestLevel", g.progress.highestLevel);
    field(out, "mapWidth", g.world.mapWidth);
    field(out, "mapHeight", g.world.mapHeight);
    hexField(out, "map", g.world.map, sizeof g.world.map);
    // The cells are dumped as raw memory, so a reader splits the string into eight digits a cell.
    // A changed CellState stops the build here instead of silently shifting every cell in the
    // trace.
    static_assert(sizeof(CellState) == 4, "tick, frame, flags, counter");
    hexField(out, "cells", g.world.cells, sizeof g.world.cells);
    hexField(out, "water", g.water.grid.subcellFlags, sizeof g.water.grid.subcellFlags);
    hexField(out, "tiles", g.water.grid.displayTiles, sizeof g.water.grid.displayTiles);
    field(out, "tickCounter", g.tick.tickCounter);
    field(out, "switchOn", g.tick.switchOn);
    field(out, "platesLoaded", g.tick.platesLoaded);
    field(out, "noBallLeft", g.tick.noBallLeft);
    field(out, "heroCellX", g.hero.heroCellX);
    field(out, "heroCellY", g.hero.heroCellY);
    field(out, "directionRequest", g.hero.directionRequest);
    field(out, "effortCountdown", g.hero.effortCountdown);
    field(out, "submergedCounter", g.hero.submergedCounter);
    field(out, "stepCounter", g.water.stepCounter);
    field(out, "sourceCount", g.water.sourceCount);
    field(out, "drainCount", g.water.drainCount);
    field(out, "widthLimit", g.water.grid.widthLimit);
    field(out, "heightLimit", g.water.grid.heightLimit);
    field(out, "camX", g.camera.camX);
    field(out, "camY", g.camera.camY);
    field(out, "bannerTicks", g.banner.bannerTicks);
    out += ",\"sounds\":[";
    for (int32_t i = 0; i < g.sounds.count; ++i) {
        if (i > 0) out += ',';
        out += std::to_string(g.sounds.ids[i]);
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void afterFrame(const Game& g, const GameData&, void*) { printLine(g, g.loop.frameCount); }

int runTrace(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, {"--levels", "--level", "--script"}, o, error)) return fail("trace: %s", error.c_str());
    const char* levels = o.get("--levels");
    if (levels == nullptr) return fail("trace: --levels PATH is missing");
    int32_t n = 0;
    std::vector<ScriptRun> steps;
    // Both helpers report their own error through fail, so this only passes on the exit code.
    if (!parseLevelOption(o, n) || !loadScriptOption(o, steps)) return 2;
    auto s = newSession();
    // The levels must be loaded before startAtLevel, which builds the game from them.
    if (!loadLevelFileFrom(s->data.loaded.levels, levels)) return fail("trace: %s is not a level file that the game accepts", levels);
    startAtLevel(*s, n);
    // Frame 0 is the state before any move, printed by hand because the afterFrame handler is not
    // set yet. Emptying the sound queue afterwards keeps the requests made by the level's start
    // out of the lines that follow.
    printLine(s->game, 0);
    s->game.sounds.count = 0;
    s->game.sounds.dropped = 0;
    s->data.afterFrame = afterFrame;
    playScript(*s, steps);
    // Standard output is buffered, so a full disk or closed pipe may show only when the rest is
    // flushed; without this test a cut trace could end with exit code 0.
    if (std::fflush(stdout) != 0) return fail("trace: cannot write the trace");
    return 0;
}

ToolCommand trace{"trace", "trace --levels PATH --level N [--script PATH|-]   the simulation frame by frame (JSON Lines)",
                  runTrace};

}  // namespace

}  // namespace bd::tool
