// barrowdeep-tool make-sounds --out DIR: writes the game's fourteen WAV files into DIR.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/sounds/recipes.h"
#include "tools/tool.h"

namespace {

// Takes the recipes from the sound table in table order, renders each to WAV bytes and writes it
// to the --out folder under the recipe's name. The first failed write ends the run with 2, and the
// files written before it stay.
int runMakeSounds(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        // A closing --out with no value fails the i + 1 test and is reported as unknown.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return bd::tool::fail("make-sounds: unknown argument '%s'", argv[i]);
    }
    if (out.empty()) return bd::tool::fail("make-sounds: --out DIR is needed");
    std::error_code ec;
    // A folder that already exists leaves ec clear, so a repeated run passes.
    std::filesystem::create_directories(out, ec);
    if (ec) return bd::tool::fail("make-sounds: cannot create %s: %s", out.c_str(), ec.message().c_str());
    size_t count = 0;
    const bd::sounds::SoundRecipe* recipes = bd::sounds::soundRecipes(count);
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes = bd::sounds::wavFile(recipes[i].make());
        std::string path = out + "/" + recipes[i].name + ".wav";
        if (bd::tool::writeWholeFile("make-sounds", path.c_str(), bytes.data(), bytes.size()) != 0) return 2;
    }
    return 0;
}

bd::tool::ToolCommand makeSounds{"make-sounds", "make-sounds --out DIR   write the game's 14 sounds as WAV files",
                                 runMakeSounds};

}  // namespace
