// Scripts of key presses, through both readers: parsed or refused with a reason, never more
// frames than the cap, and the same script text reads back to the same moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "world/level_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<bd::headless::ScriptStep> steps;
    if (!bd::headless::parseScript(text, steps, error) && error.empty()) std::abort();

    std::vector<bd::ScriptMove> moves;
    error.clear();
    if (bd::parseScript(text, moves, error)) {
        if (moves.size() > static_cast<size_t>(bd::kMaxCheckFrames)) std::abort();
        std::vector<bd::ScriptMove> again;
        if (!bd::parseScript(bd::scriptText(moves), again, error) || again != moves) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
