#include "platform/headless/script.h"

#include <cstdio>

#include "game/controls.h"
#include "platform/headless/clock_events.h"
#include "world/file_io.h"

namespace bd::headless {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isLetter(char c) { return c == 'R' || c == 'L' || c == 'U' || c == 'D' || c == '.'; }

}  // namespace

int parseScript(const std::string& text, std::vector<ScriptStep>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') ++line;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '#') ++i;
        std::string token = text.substr(start, i - start);
        size_t digits = 0;
        int64_t count = 0;
        while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') {
            if (count <= kMaxScriptCount) count = count * 10 + (token[digits] - '0');
            ++digits;
        }
        bool ok = digits + 1 == token.size() && isLetter(token[digits]);
        if (ok && digits > 0 && (count < 1 || count > kMaxScriptCount)) {
            error = "script line " + std::to_string(line) + ": count of '" + token + "' is not 1 to " +
                    std::to_string(kMaxScriptCount);
            return 0;
        }
        if (!ok) {
            error = "script line " + std::to_string(line) + ": unknown token '" + token +
                    "' (a count and one of R L U D .)";
            return 0;
        }
        out.push_back(ScriptStep{token[digits], digits > 0 ? static_cast<int32_t>(count) : 1});
    }
    return 1;
}

int64_t scriptFrames(const std::vector<ScriptStep>& steps) {
    int64_t n = 0;
    for (const ScriptStep& s : steps) n += s.count;
    return n;
}

int readScriptFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    bool useStdin = path == "-";
    FILE* f = useStdin ? stdin : openFile(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open the script " + path;
        return 0;
    }
    char buf[4096];
    size_t got;
    // Scripts are short; a runaway input is refused rather than read without end.
    constexpr size_t kMaxScriptBytes = 16u << 20;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, got);
        if (text.size() > kMaxScriptBytes) {
            if (!useStdin) std::fclose(f);
            error = "the script " + path + " is larger than 16 MiB";
            return 0;
        }
    }
    bool bad = std::ferror(f) != 0;
    if (!useStdin) std::fclose(f);
    if (bad) {
        error = "cannot read the script " + path;
        return 0;
    }
    return 1;
}

int32_t directionKey(const Game& game, int32_t direction) {
    static constexpr int32_t kKeys[2][5] = {
        {0, kKeyDown, kKeyUp, kKeyRight, kKeyLeft},
        {0, kKeyUp, kKeyDown, kKeyLeft, kKeyRight},
    };
    return kKeys[game.screenFlipped ? 1 : 0][direction];
}

int drainEvents(Game& game, GameData& data) {
    while (pendingEvents() > 0)
        if (framePass(game, data) == PassQuit) return 0;
    return 1;
}

int runScriptLetter(Game& game, GameData& data, char letter) {
    if (!drainEvents(game, data)) return StepQuit;
    int32_t direction = letter == 'R' ? 1 : letter == 'L' ? 2 : letter == 'U' ? 3 : letter == 'D' ? 4 : 0;
    int pass;
    if (direction != 0) {
        int32_t key = directionKey(game, direction);
        pushKey(EventKind::KeyDown, key);
        if (!drainEvents(game, data)) return StepQuit;
        pass = framePass(game, data);
        pushKey(EventKind::KeyUp, key);
        if (pass != PassQuit && !drainEvents(game, data)) return StepQuit;
    } else {
        if (game.loop.frameCount > 0) {
            // Just past the moment the next frame is due; the clock never goes back.
            uint32_t due = game.loop.nextFrameTime + 1;
            if (static_cast<int32_t>(due - platformTicks()) > 0) setTicks(due);
        }
        pass = framePass(game, data);
    }
    if (pass == PassQuit) return StepQuit;
    return pass == PassFrame ? StepFrame : StepNoFrame;
}

}  // namespace bd::headless
