// Our own levels as the tests and benchmarks take them: the source of a level by its number,
// and the first frame of play of a level source.
#pragma once

#include <memory>
#include <string>

#include "world/state.h"

namespace bd::test {

// The source file data/levels/NN-name.txt of our level number n, whatever its name; "" when
// there is none.
std::string shippedLevelSource(int n);

// A fresh game (all zero) playing the level of a source file from its start, the water's step
// count even or odd; nullptr when the file does not read as a level.
std::unique_ptr<Game> levelStartOf(const std::string& source, bool oddWater = false);

}  // namespace bd::test
