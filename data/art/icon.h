// The game's icon for desktop menus: a stone barrow door with the golden ball in front of it,
// drawn from shapes at any size so that each size is sharp (16 to 256 pixels).
#pragma once

#include "data/art/canvas.h"

namespace art {

Canvas appIcon(int size);

}  // namespace art
