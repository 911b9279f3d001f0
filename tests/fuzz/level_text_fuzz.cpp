// LevelText.txt comes with the data folder and may be damaged: any bytes must give titles and
// notes that end within their room and hold only printable characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/level_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto texts = std::make_unique<bd::LevelTexts>();
    char why[120];
    bd::parseLevelTexts(reinterpret_cast<const char*>(data), size, *texts, why, sizeof why);
    for (int n = 0; n < bd::kLevelCount; ++n) {
        for (const char* s : {texts->title[n], texts->note[n]}) {
            const size_t room = s == texts->title[n] ? bd::kLevelTitleMax : bd::kLevelNoteMax;
            if (strnlen(s, room) >= room) std::abort();
            for (const char* c = s; *c; ++c)
                if (*c < 32 || *c > 126) std::abort();
        }
    }
    return 0;
}
