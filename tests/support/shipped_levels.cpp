/*
 * Finds a level source by the two-digit number that opens its file name, and turns a source into a
 * game at its first frame; the empty path of a failed search comes out as a null game.
 */
#include "tests/support/shipped_levels.h"

#include <cstring>
#include <filesystem>

#include "session/level_start.h"
#include "world/level_pack.h"
#include "world/text_map.h"

namespace bd::test {

std::string shippedLevelSource(int n) {
    for (const auto& e : std::filesystem::directory_iterator(BD_SOURCE_DIR "/data/levels")) {
        const std::string name = e.path().filename().string();
        // The size test guards the indexing, and the digit tests keep stoi from throwing;
        // "07-x.txt" matches 7.
        if (e.path().extension() == ".txt" && name.size() > 3 && name[2] == '-' && name[0] >= '0' && name[0] <= '9' &&
            name[1] >= '0' && name[1] <= '9' && std::stoi(name.substr(0, 2)) == n)
            return e.path().string();
    }
    return "";
}

std::unique_ptr<Game> levelStartOf(const std::string& source, bool oddWater) {
    auto map = std::make_unique<TextMap>();
    std::string error;
    if (source.empty() || !readLevelSource(source, *map, error)) return nullptr;
    auto table = std::make_unique<LevelTable>();
    table->levels[0] = map->level;
    auto game = std::make_unique<Game>();
    std::memset(game.get(), 0, sizeof *game);
    // Set after the memset, which would wipe it.
    game->water.stepCounter = oddWater ? 1 : 0;
    game->phase = Playing;
    startLevel(*game, *table, 0);
    return game;
}

}  // namespace bd::test
