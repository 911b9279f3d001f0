// What trace, replay and render share: their options, a game set up at the start of a level as
// a fresh program has it, and scripts played through the real frame loop on the headless clock.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/clock_events.h"
#include "platform/headless/script.h"
#include "tools/tool.h"
#include "session/level_start.h"
#include "session/script.h"
#include "world/level.h"

namespace bd::tool {

// Options of the form --name VALUE, each at most once, only the known ones.
struct Options {
    std::vector<std::string> names;
    std::vector<std::string> values;

    const char* get(const char* name) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return values[i].c_str();
        return nullptr;
    }
};

inline int parseOptions(int argc, char** argv, std::initializer_list<const char*> known, Options& out,
                        std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool isKnown = false;
        for (const char* k : known) isKnown = isKnown || arg == k;
        if (!isKnown) {
            error = "unknown argument '" + arg + "'";
            return 0;
        }
        if (out.get(arg.c_str()) != nullptr) {
            error = arg + " given twice";
            return 0;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return 0;
        }
        out.names.push_back(arg);
        out.values.push_back(argv[++i]);
    }
    return 1;
}

// A plain decimal number within [low, high].
inline int parseNumber(const char* text, int32_t low, int32_t high, int32_t& out) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 9) return 0;
    int64_t v = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return 0;
        v = v * 10 + (*c - '0');
    }
    if (v < low || v > high) return 0;
    out = static_cast<int32_t>(v);
    return 1;
}

inline int parseLevelOption(const Options& o, int32_t& level) {
    const char* text = o.get("--level");
    if (text == nullptr) return fail("--level N is missing"), 0;
    if (!parseNumber(text, 0, kLevelCount - 1, level)) return fail("--level '%s' is not a level number 0 to 50", text), 0;
    return 1;
}

// The script of --script (standard input for "-"); no option is an empty script.
inline int loadScriptOption(const Options& o, std::vector<ScriptRun>& steps) {
    steps.clear();
    const char* path = o.get("--script");
    if (path == nullptr) return 1;
    std::string text, error;
    if (!readScriptFile(path, text, error) ||
        !parseScript(text, std::string(path) == "-" ? "<stdin>" : path, steps, error))
        return fail("%s", error.c_str()), 0;
    return 1;
}

// The game of a tool run; far too large for the stack.
struct Session {
    Game game;
    GameData data;
    int32_t stop;  // set from an afterFrame handler: the script stops after this frame
};

inline std::unique_ptr<Session> newSession() { return std::make_unique<Session>(); }

// A game as a fresh program has it after initGame (highest level 0), at the start of level n,
// with an even count of water steps before it (or an odd one: `water` 1). The player's files
// are never written by a tool.
inline void startAtLevel(Session& s, int32_t n, int32_t water = 0) {
    headless::reset();
    openGame(s.game, 0);
    s.game.water.stepCounter = water & 1;
    s.data.saveProgressOn = 0;
    if (s.data.writeDisplay == nullptr) s.data.writeDisplay = selectDisplayWriter();
    s.game.progress.level = n;
    s.game.phase = Playing;
    startLevel(s.game, s.data.loaded.levels, n);
    historyBegin(s.data.history, s.game, s.data.loaded.levels, n);
}

// Plays the steps; returns the frames run. Stops early when the loop ends or s.stop is set.
inline int64_t playScript(Session& s, const std::vector<ScriptRun>& steps) {
    int64_t frames = 0;
    for (const ScriptRun& step : steps) {
        for (int32_t i = 0; i < step.count; ++i) {
            int r = headless::runScriptMove(s.game, s.data, step.move);
            if (r == headless::StepQuit) return frames;
            if (r == headless::StepFrame) ++frames;
            if (s.stop) return frames;
        }
    }
    return frames;
}

// Joins a folder and a file name.
inline std::string inFolder(const std::string& dir, const char* name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace bd::tool
