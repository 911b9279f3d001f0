// The three full-screen pictures, 240 x 320 portrait: the title, the controls and the end.
// They are built from large even areas (flat bands, solid shapes) so the graphics file packs
// them small.
#pragma once

#include "data/art/canvas.h"
#include "data/art/font.h"

namespace art {

struct Fonts {
    Font serifBold;
    Font sans;
    Font sansBold;
};

Canvas titlePicture(Fonts& fonts);
Canvas controlsPicture(Fonts& fonts);
Canvas endPicture(Fonts& fonts);

}  // namespace art
