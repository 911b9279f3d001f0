// The object sprites of the game, 21 x 21 each (the water tiles 7 x 7), and the banner glyphs.
#pragma once

#include <vector>

#include "data/art/canvas.h"

namespace art {

// The frames of one object type, as many as the type table gives it.
std::vector<Canvas> objectFrames(int id);

// The thirteen banner glyphs: 0..9 the digits, 10..12 the three pieces of the word "LEVEL".
class Font;
std::vector<Canvas> bannerGlyphs(Font& font);

}  // namespace art
