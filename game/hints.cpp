#include "world/printable.h"
#include "game/hints.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/language.h"
#include "game/level_set.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/text.h"
#include "session/level_start.h"
#include "session/script.h"
#include "world/datafolder.h"

namespace bd {

namespace {

constexpr uint16_t kArrowColour = 0xFFE0;   // yellow
constexpr uint16_t kEdgeColour = 0x0000;
constexpr uint16_t kLightGreen = 0x07E0;
constexpr uint16_t kLightRed = 0xF800;
constexpr uint16_t kLightGrey = 0x8410;
// The finishable light's 8 x 8 mark, in the picture's top right corner.
constexpr int kLightLeft = kScreenW - 11, kLightTop = 3;

constexpr int kCell = 21;  // pixels of a map cell

void putPixel(BackBuffer& back, int x, int y, uint16_t c) {
    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return;
    back.pixels[y * kScreenW + x] = c;
}

void fill(BackBuffer& back, int x, int y, int w, int h, uint16_t c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) putPixel(back, i, j, c);
}

// The notice near the top of the picture, in the game's own text face on a dark band; '\n'
// breaks its lines.
}  // namespace

void drawHintNotice(BackBuffer& back, const std::string& text, int32_t turned, int32_t besideMenu) {
    const Ink ink{&back, turned};
    const ScreenFont& f = faceBold();
    int32_t y = 4;
    size_t at = 0;
    if (besideMenu) {
        // Left of the touch menu's buttons (x 96 on), below the status strip, wrapped to fit.
        y = 18;
        std::string flat = text;
        for (char& c : flat) c = c == '\n' ? ' ' : c;
        int32_t starts[8], lengths[8];
        const int32_t lines = wrapText(f, flat.c_str(), 82, starts, lengths, 8);
        fillRect(ink, 4, y, 88, lines * f.lineHeight + 6, colour::slab, 215);
        for (int32_t i = 0; i < lines; ++i)
            drawText(ink, f, 8, y + 3 + f.ascent + i * f.lineHeight, flat.c_str() + starts[i], colour::pale, 1, lengths[i]);
        return;
    }
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        // Each line on a strip of its own, wrapped where it is wider than the screen.
        int32_t starts[4], lengths[4];
        const int32_t lines = wrapText(f, part.c_str(), kScreenW - 16, starts, lengths, 4);
        for (int32_t i = 0; i < lines; ++i) {
            const std::string line = part.substr(static_cast<size_t>(starts[i]), static_cast<size_t>(lengths[i]));
            const int32_t w = textWidth(f, line.c_str());
            fillRect(ink, (kScreenW - w) / 2 - 5, y, w + 10, f.lineHeight + 3, colour::slab, 215);
            drawTextAligned(ink, f, kScreenW / 2, y + 2 + f.ascent, line.c_str(), colour::pale, Align::Centre);
            y += f.lineHeight + 3;
        }
        at = end + 1;
    }
}

namespace {

// An arrow from the middle of the hero's cell to the middle of the next one, yellow with a dark
// edge. Along the arrow u runs 0..20 from its tail to its tip; across it v runs -6..6.
bool insideArrow(int u, int v) {
    if (u < 0 || u > 20) return false;
    const int a = v < 0 ? -v : v;
    if (u <= 11) return a <= 2;
    return a * 9 <= (20 - u) * 6;
}

void drawArrow(const Game& g, BackBuffer& back, int hx, int hy, int key) {
    // The cell's middle in the picture (the map's row 0 is at the bottom).
    const int cx = hx * kCell + g.camera.camX + kCell / 2;
    const int cy = kScreenH - 1 - hy * kCell - g.camera.camY - kCell / 2;
    auto place = [&](int u, int v, int& sx, int& sy) {
        switch (key) {
            case 1: sx = cx + u; sy = cy + v; break;   // right
            case 2: sx = cx - u; sy = cy + v; break;   // left
            case 3: sx = cx + v; sy = cy - u; break;   // up (towards the top of the picture)
            default: sx = cx + v; sy = cy + u; break;  // down
        }
    };
    for (int u = -1; u <= 21; ++u)
        for (int v = -7; v <= 7; ++v) {
            int sx = 0, sy = 0;
            place(u, v, sx, sy);
            if (insideArrow(u, v)) {
                putPixel(back, sx, sy, kArrowColour);
            } else if (insideArrow(u - 1, v) || insideArrow(u + 1, v) || insideArrow(u, v - 1) || insideArrow(u, v + 1)) {
                putPixel(back, sx, sy, kEdgeColour);
            }
        }
}

// A script as a known way: only waits and direction keys make one.
bool asWay(const std::vector<ScriptMove>& moves, const std::string& name, std::vector<solver::KnownScript>& out) {
    for (ScriptMove m : moves)
        if (m != kMoveWait && !isDirection(m)) return false;
    out.push_back(solver::KnownScript{name, std::vector<solver::Move>(moves.begin(), moves.end())});
    return true;
}

// A line for the player: where the platform shows notices (it may quote a file: escaped).
void tell(GameData& data, const std::string& said) { noticeToPlatform(data, printable(said).c_str()); }

void giveKnownWays(GameHints& hints, const Game& game, GameData& data) {
    const int32_t level = game.progress.level;
    std::vector<solver::KnownScript> scripts;
    char path[kPathMax];
    std::string text, error;
    std::vector<ScriptMove> moves;
    const std::string name = solutionFileName(level);
    if (data.loaded.ownSet != nullptr) {
        // A set of the player's own: the solution beside the level's source, when it has one
        // (without, the hints search further).
        int32_t k = 0;
        for (const LevelSetEntry& e : data.loaded.ownSet->levels) {
            if (!e.loaded) continue;
            if (k++ != level) continue;
            const std::string solution = e.name.substr(0, e.name.size() - 4) + ".solution";
            if (e.hasSolution && !asWay(e.solution, solution, scripts))
                tell(data, solution + ": holds more than waits and keys; the hints leave it aside");
            break;
        }
    } else if (dataFilePath(path, name.c_str()) && readScriptFile(path, text, error)) {
        if (!parseScript(text, name, moves, error) || !asWay(moves, name, scripts))
            tell(data, (error.empty() ? name + ": holds more than waits and keys" : error) + "; the hints leave it aside");
    }
    int64_t frames = 0, keys = 0;
    std::vector<ScriptRun> best;
    if (bestReplay(data, level, frames, keys, &best)) asWay(expandScript(best), replayName(level, true), scripts);
    // The level may have begun on either water step.
    std::vector<Game> starts;
    for (int32_t odd = 0; odd < 2; ++odd) {
        starts.push_back(game);
        Game& start = starts.back();
        if (((start.water.stepCounter ^ (odd + 1)) & 1) != 0) start.water.stepCounter += 1;
        start.progress.advanceRequest = 0;
        startLevel(start, data.loaded.levels, level);
    }
    hints.asked.setLevel(starts, scripts);
    hints.light.setLevel(std::move(starts), std::move(scripts));
}

}  // namespace

std::string solutionFileName(int32_t level) {
    char name[32];
    std::snprintf(name, sizeof name, "Solution%02d.txt", static_cast<int>(level));
    return name;
}

void hintsForPlay(GameHints& hints, const Game& game, GameData& data) {
    if (game.phase != Playing || game.world.mapWidth == 0 || game.progress.level < 0 || game.progress.level >= kLevelCount)
        return;
    const int32_t level = game.progress.level;
    const bool lightWas = hints.lightOn != 0;
    if (data.screens != nullptr && data.screens->settings != nullptr) hints.lightOn = data.screens->settings->finishableLight;
    if (hints.knownLevel != level) {
        hints.knownLevel = level;
        hints.shown = 0;
        giveKnownWays(hints, game, data);
        if (hints.lightOn) hints.light.request(game);
        hints.lightAskedAt = game.loop.frameCount;
    } else if (hints.lightOn && !lightWas) {
        hints.light.request(game);
        hints.lightAskedAt = game.loop.frameCount;
    }
    // The frames played since a question, all without a key (a key drops it): the answer holds
    // while they are no more than the waiting it starts with.
    auto overtaken = [&](const solver::Hint& h, int32_t askedAt) {
        if (h.status != solver::HintStatus::Ready) return false;
        return game.loop.frameCount - askedAt > (h.key != 0 ? h.waitFrames : h.framesLeft);
    };
    if (hints.shown && overtaken(hints.asked.current(), hints.askedAt)) {
        hints.asked.refresh(game);
        hints.askedAt = game.loop.frameCount;
    }
    if (hints.lightOn && overtaken(hints.light.current(), hints.lightAskedAt)) {
        hints.light.refresh(game);
        hints.lightAskedAt = game.loop.frameCount;
    }
    for (solver::HintService* s : {&hints.asked, &hints.light}) {
        const std::string notice = s->takeNotice();
        if (notice.empty() || s == &hints.light) continue;  // both say the same: once is enough
        tell(data, notice);
    }
}

int requestHint(Game& game, void* user) {
    auto* hints = static_cast<GameHints*>(user);
    if (hints == nullptr || game.phase != Playing || game.world.mapWidth == 0) return 0;
    hints->level = game.progress.level;
    hints->asked.request(game);
    hints->askedAt = game.loop.frameCount;
    hints->shown = 1;
    return 1;
}

solver::Hint hintState(const GameHints& hints) {
    if (!hints.shown) return solver::Hint{};
    return hints.asked.current();
}

void hintsAfterMove(GameHints& hints, const Game& game) {
    if (hints.shown) {
        hints.asked.drop();
        hints.shown = 0;
    }
    if (hints.lightOn && game.phase == Playing && game.world.mapWidth > 0) {
        hints.light.request(game);
        hints.lightAskedAt = game.loop.frameCount;
    }
}

std::string hintSpoken(const Game& game, const GameHints& hints) {
    if (!hints.shown || hints.level != game.progress.level || game.phase != Playing) return "";
    const solver::Hint h = hints.asked.current();
    std::string notice = hintNotice(h);
    for (char& c : notice) c = c == '\n' ? ' ' : c;
    // The hero's requests: 1 right, 2 left, 3 up, 4 down, as the player sees the map.
    static const char* const kWays[] = {"", txc("spoken", "right"), txc("spoken", "left"), txc("spoken", "up"), txc("spoken", "down")};
    const std::string said = trc("spoken", "Hint:");
    if (h.status == solver::HintStatus::Ready && h.key >= 1 && h.key <= 4)
        return said + " " + (notice.empty() ? std::string() : notice + " ") + trc("spoken", kWays[h.key]);
    return notice.empty() ? notice : said + " " + notice;
}

std::string hintNotice(const solver::Hint& hint) {
    switch (hint.status) {
        case solver::HintStatus::Searching: return tr("Searching...");
        case solver::HintStatus::Stuck: return tr("This level can no longer be finished:\nundo, or restart");
        case solver::HintStatus::TooFar: return tr("No hint: the way on is too long to find");
        case solver::HintStatus::Ready: {
            if (hint.key == 0) return tr("Just wait");
            if (hint.waitFrames <= 0) return "";
            // Ten frames a second, told to the tenth.
            char line[64];
            // TRANSLATORS: seconds and tenths ("Wait 2.5 s, then"), before the hint's arrow.
            std::snprintf(line, sizeof line, tr("Wait %d.%d s, then"), static_cast<int>(hint.waitFrames / 10),
                          static_cast<int>(hint.waitFrames % 10));
            return line;
        }
        case solver::HintStatus::None: return "";
    }
    return "";
}

void drawHints(const Game& game, const GameHints& hints, BackBuffer& back, int32_t turned, int32_t besideMenu) {
    if (game.phase != Playing) return;
    if (hints.shown && hints.level == game.progress.level) {
        const solver::Hint h = hints.asked.current();
        int32_t hx = 0, hy = 0;
        if (h.status == solver::HintStatus::Ready && h.key != 0 && solver::findHero(game, hx, hy))
            drawArrow(game, back, hx, hy, h.key);
        const std::string notice = hintNotice(h);
        if (!notice.empty()) drawHintNotice(back, notice, turned, besideMenu);
    }
    if (hints.lightOn) {
        const solver::Hint l = hints.light.current();
        // Told by shape as well as by colour: a tick, a cross, a dot while it thinks.
        static constexpr uint8_t kTick[8] = {0x00, 0x01, 0x03, 0x86, 0xCC, 0x78, 0x30, 0x00};
        static constexpr uint8_t kCross[8] = {0x81, 0xC3, 0x66, 0x3C, 0x3C, 0x66, 0xC3, 0x81};
        static constexpr uint8_t kDot[8] = {0x00, 0x00, 0x18, 0x3C, 0x3C, 0x18, 0x00, 0x00};
        const bool ready = l.status == solver::HintStatus::Ready, stuck = l.status == solver::HintStatus::Stuck;
        const uint16_t c = ready ? kLightGreen : stuck ? kLightRed : kLightGrey;
        const uint8_t* rows = ready ? kTick : stuck ? kCross : kDot;
        fill(back, kLightLeft - 1, kLightTop - 1, 10, 10, kEdgeColour);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y] >> (7 - x) & 1) putPixel(back, kLightLeft + x, kLightTop + y, c);
    }
}

}  // namespace bd
