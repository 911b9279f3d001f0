// The graphics file: its size word, the packed stream and the unpacked layout. Any bytes load
// or are refused; a bank that loads is drawn with, and given back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/compose.h"
#include "gfx/sprites.h"
#include "world/datafolder.h"
#include "world/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto bank = std::make_unique<bd::SpriteBank>();
    static auto back = std::make_unique<bd::BackBuffer>();
    static auto game = std::make_unique<bd::Game>();
    const int loaded = bd::loadSpriteBankFromBytes(*bank, data, size);
    if (loaded && !bank->tooWide) {
        // A room with a bit of everything, drawn with the fuzzed pictures.
        *game = bd::Game{};
        game->phase = bd::Picture;
        for (int32_t picture = 0; picture < 3; ++picture) {
            game->pictureIndex = picture;
            bd::drawPictureScreen(*game, *bank, *back);
        }
    }
    bd::freeSpriteBank(*bank);
    return 0;
}
