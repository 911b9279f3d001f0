// A level shared by its code (session/share_code.h): the page hands over what follows '#' in its
// address, or text pasted onto it. Both are untrusted: the same strict decoder as the tool's
// reads them, bounded, and a code it refuses changes nothing. A code that reads becomes a set of
// one level, played instead of the game's own (its progress in a folder of its own).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "game/level_set.h"
#include "platform/desktop/desktop_run.h"
#include "session/share_code.h"

namespace {

std::string problem;  // why the last code was refused, in one line

// The set's folder name within the per-user one: 16 hex digits of the code (FNV-1a).
std::string digestOf(const char* text, size_t length) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace

extern "C" {

// Reads `length` bytes of `text` as a share code. 1 when it reads (and, with `play`, the game
// will play that level: before bd_web_start only); 0 with bd_web_share_refusal() saying why.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_share_code(const char* text, int32_t length, int32_t play) {
    using namespace bd;
    problem.clear();
    auto shared = std::make_unique<SharedLevel>();
    ShareCodeRefusal refusal;
    if (text == nullptr || length < 0 || !decodeShareCode(text, static_cast<size_t>(length), *shared, refusal)) {
        problem = shareCodeRefusalText(refusal);
        return 0;
    }
    if (!play) return 1;
    LevelSet& set = shell::desktopRun().levelSet;
    set = LevelSet{};
    set.folder = "shared";
    set.digest = digestOf(text, static_cast<size_t>(length));
    LevelSetEntry e;
    e.name = "shared.txt";
    e.loaded = 1;
    e.map = std::make_shared<TextMap>(std::move(shared->map));
    // Its solution gives the hints their way, unless it asks for more play than a script may.
    int64_t frames = 0;
    for (const ScriptRun& r : shared->solution) frames += r.count;
    if (shared->hasSolution && frames <= kMaxScriptFrames) {
        for (const ScriptRun& r : shared->solution) e.solution.insert(e.solution.end(), static_cast<size_t>(r.count), r.move);
        e.hasSolution = 1;
    }
    set.levels.push_back(std::move(e));
    if (!shell::playLevelSet()) {
        problem = "no folder for the level's progress";
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* bd_web_share_refusal() { return problem.c_str(); }

}  // extern "C"
