/*
 * Turns indented map text into a started game and a map layer back into text. The text goes
 * through dedent and the parser into level 0 of a table, which startLevel then plays.
 */
#include "tests/support/text_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "session/level_start.h"
#include "world/level.h"
#include "world/text_map.h"

namespace bd::test {

std::string dedent(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    size_t indent = std::string::npos;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    for (const auto& l : lines) {
        size_t p = l.find_first_not_of(' ');
        // The smallest indent wins: lines indented by 8 and 10 keep 0 and 2 spaces. Blank lines
        // don't count.
        if (p != std::string::npos && p < indent) indent = p;
    }
    if (indent == std::string::npos) indent = 0;
    for (const auto& l : lines) {
        // A blank line may be shorter than the indent, where substr would throw.
        if (l.find_first_not_of(' ') == std::string::npos) {
            out += "\n";
            continue;
        }
        out += l.substr(indent) + "\n";
    }
    return out;
}

LevelTable tableFromText(const std::string& text) {
    LevelTable table{};
    auto parsed = std::make_unique<TextMap>();
    char error[200] = "";
    std::string clean = dedent(text);
    // ADD_FAILURE doesn't stop the test, so the table is still returned.
    if (!parseTextMap(clean.c_str(), *parsed, error, sizeof error)) ADD_FAILURE() << "map text: " << error;
    table.levels[0] = parsed->level;
    return table;
}

Game gameFromText(const std::string& text) {
    auto table = std::make_unique<LevelTable>(tableFromText(text));
    Game game{};
    startLevel(game, *table, 0);
    return game;
}

std::string layerText(const Game& game, int layer) {
    char buf[(kMapMaxWidth + 1) * kMapMaxHeight + 1];
    layerToText(game.world, layer, buf, sizeof buf);
    return buf;
}

}  // namespace bd::test
