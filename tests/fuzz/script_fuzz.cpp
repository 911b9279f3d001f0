// The script grammar on any bytes: it reads them or refuses them with one line, never asks for
// more frames than its cap, and what it reads it writes back as a script that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<bd::ScriptRun> runs;
    std::string error;
    if (!bd::parseScript(text, "fuzz", runs, error)) {
        if (error.empty() || error.find('\n') != std::string::npos || !runs.empty()) std::abort();
        return 0;
    }
    if (bd::scriptFrames(runs) > bd::kMaxScriptFrames) std::abort();
    std::vector<bd::ScriptRun> again;
    if (!bd::parseScript(bd::scriptText(runs), "again", again, error)) std::abort();
    if (bd::scriptText(again) != bd::scriptText(runs)) std::abort();
    return 0;
}
