// Test helpers: a game set up from a map written as text.
#pragma once

#include <string>

#include "world/state.h"

namespace bd::test {

// Parses the text (see world/text_map.h) as level 0 of a table; fails the test on a parse error.
LevelTable tableFromText(const std::string& text);

// A fresh game (all zero) with level 0 of the text started.
Game gameFromText(const std::string& text);

// Layer k of the map as text, top row first.
std::string layerText(const Game& game, int layer);

// Trims the leading indentation of a raw string literal, so maps can be indented in tests.
std::string dedent(const std::string& text);

}  // namespace bd::test
