// The settings file is the player's to edit: any bytes must come out as settings within their
// ranges, with Escape bound to nothing, and written again must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bd::Settings s;
    char notice[160];
    bd::parseSettings(reinterpret_cast<const char*>(data), size, s, notice, sizeof notice);
    if (std::strlen(notice) >= sizeof notice) std::abort();
    if (s.volume < 0 || s.volume > bd::kVolumeMax || (s.mute != 0 && s.mute != 1) ||
        (s.scaling != bd::ScaleWhole && s.scaling != bd::ScaleFit) || (s.fullscreen != 0 && s.fullscreen != 1))
        std::abort();
    if (bd::actionForKey(s, bd::kVkEscape) != -1) std::abort();
    char text[bd::kSettingsFileMax];
    const size_t n = bd::formatSettings(s, text, sizeof text);
    if (n == 0) std::abort();
    bd::Settings back;
    if (!bd::parseSettings(text, n, back, notice, sizeof notice) || std::memcmp(&s, &back, sizeof s) != 0) std::abort();
    return 0;
}
