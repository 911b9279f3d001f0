// Scripts of key presses (solutions, replays, the tools' scripts): parsed or refused with a
// reason, never more frames than the cap, and the text written back reads as the same moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<bd::ScriptMove> moves;
    if (bd::parseScript(text, moves, error)) {
        if (moves.size() > static_cast<size_t>(bd::kMaxScriptFrames)) std::abort();
        std::vector<bd::ScriptMove> again;
        if (!bd::parseScript(bd::scriptText(moves), again, error) || again != moves) std::abort();
    } else if (error.empty()) {
        std::abort();  // every refusal says why
    }
    return 0;
}
