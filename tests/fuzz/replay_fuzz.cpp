// A replay file on any bytes: read or refused with one line; a replay read is a script whose
// header, where it has one, names a real level and parity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bd::ReplayRecord r;
    std::string error;
    if (!bd::parseReplay(text, "replay.txt", r, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (r.level < -1 || r.level >= bd::kLevelCount || r.water < -1 || r.water > 1) std::abort();
    if (bd::scriptFrames(r.moves) > bd::kMaxScriptFrames) std::abort();
    return 0;
}
