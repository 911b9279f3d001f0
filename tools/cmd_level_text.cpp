// level-text: the titles and notes of the level sources into LevelText.txt, which the game's
// screens show (the level file itself holds only the maps).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/level_text.h"
#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

int runLevelText(int argc, char** argv) {
    const char* dir = nullptr;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else
            return bd::tool::fail("level-text: unexpected argument '%s' (level-text --dir DIR --out FILE)", argv[i]);
    }
    if (dir == nullptr || outPath == nullptr) return bd::tool::fail("level-text: needs --dir DIR and --out FILE");
    std::vector<bd::LevelSource> sources;
    std::string error;
    if (!bd::findLevelSources(dir, sources, error)) {
        bd::tool::sayError(error);
        return 1;
    }
    std::string text = "# Titles and notes of the levels, made by barrowdeep-tool level-text.\n";
    static bd::TextMap map;
    char line[1024];
    for (const bd::LevelSource& s : sources) {
        if (!bd::readLevelSource(s.path, map, error)) {
            bd::tool::sayError(error);
            return 1;
        }
        if (!bd::formatLevelTextLine(s.number, map.title, map.note, line, sizeof line))
            return bd::tool::fail("level-text: %s: the title or note does not fit one line", s.path.c_str());
        text += line;
    }
    return bd::tool::writeWholeFile("level-text", outPath, text.data(), text.size());
}

bd::tool::ToolCommand levelText{"level-text", "level-text --dir DIR --out FILE   level titles and notes into LevelText.txt",
                                runLevelText};

}  // namespace
