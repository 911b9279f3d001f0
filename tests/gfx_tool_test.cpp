// barrowdeep-tool's pack, unpack and pack-graphics, run as the build runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/sprites.h"
#include "tests/support/graphics.h"
#include "data/png_io.h"
#include "tests/support/temp_dir.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {


// Runs the tool; its exit code, with stderr kept in err.
int tool(const std::string& args, const fs::path& err) {
    // The command goes through the shell unquoted, so the paths must hold no spaces. Each run
    // overwrites the err file, which therefore holds the messages of the latest run only.
    std::string cmd = std::string(BD_BINARY_DIR) + "/barrowdeep-tool " + args + " 2>" + err.string() + " >/dev/null";
    int status = std::system(cmd.c_str());
    // A run that did not end by exiting, such as one stopped by a signal, gives -1 and so cannot
    // pass for exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed write ends only this helper, after recording the failure; the calling test goes on.
void writePng(const fs::path& path, const GraphicsImage& img) {
    png::Image out;
    out.width = img.width;
    out.height = img.height;
    out.rgba = img.rgba;
    std::string error;
    ASSERT_EQ(png::writePng(path.string(), out, error), 1) << error;
}

}  // namespace

TEST(Tool, PackAndUnpackRoundTripAndRefuseDamage) {
    test::TempDir temp("tool-pack");
    const fs::path& dir = temp.path;
    std::string raw;
    // The pattern repeats every 13 bytes and moves up by one every 100, so there is something to
    // pack without the data being uniform. Byte 250 is 1750 % 13 + 2 = 10, and the largest value
    // is 12 + 49 = 61.
    for (int i = 0; i < 5000; ++i) raw += static_cast<char>((i * 7) % 13 + (i / 100));
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir / "raw.bin", std::ios::binary) << raw;
    EXPECT_EQ(tool("pack " + (dir / "raw.bin").string() + " " + (dir / "raw.pk").string(), dir / "err"), 0);
    EXPECT_EQ(tool("unpack " + (dir / "raw.pk").string() + " " + (dir / "back.bin").string(), dir / "err"), 0);
    EXPECT_EQ(slurp(dir / "back.bin"), raw);

    std::string packed = slurp(dir / "raw.pk");
    // Half a stream keeps the header with the full length but runs out of items before reaching
    // it.
    std::ofstream(dir / "cut.pk", std::ios::binary) << packed.substr(0, packed.size() / 2);
    EXPECT_NE(tool("unpack " + (dir / "cut.pk").string() + " " + (dir / "x").string(), dir / "err"), 0);
    std::string err = slurp(dir / "err");
    EXPECT_NE(err.find("malformed"), std::string::npos) << err;
    // One newline means the refusal is a single line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// "t12": a prefix and a number (built without `"literal" + std::string`, which GCC 12 at -O3
// takes for an overlapping copy).
std::string numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

TEST(Tool, PackGraphicsBuildsALoadableFile) {
    test::TempDir temp("tool-graphics");
    const fs::path& dir = temp.path;
    fs::create_directories(dir / "art" / "frames");
    auto sources = test::standardSources();
    std::string manifest = "# test art\n";
    for (int t = 0; t < kObjectTypeCount; ++t) {
        manifest += "type " + std::to_string(t);
        for (size_t f = 0; f < sources->frames[t].size(); ++f) {
            // Names are written relative to the manifest's folder, with some in a subfolder. The
            // tool is started without changing directory, so it must look for them beside the
            // manifest.
            std::string name = numbered("frames/t", t) + numbered("_", static_cast<int>(f)) + ".png";
            writePng(dir / "art" / name, sources->frames[t][f]);
            manifest += " " + name;
        }
        manifest += "\n";
    }
    for (int g = 0; g < kGlyphCount; ++g) {
        const std::string name = numbered("g", g) + ".png";
        writePng(dir / "art" / name, sources->glyphs[g]);
        manifest += "glyph " + std::to_string(g) + " " + name + "\n";
    }
    for (int p = 0; p < kPictureCount; ++p) {
        const std::string name = numbered("p", p) + ".png";
        writePng(dir / "art" / name, sources->pictures[p]);
        manifest += "picture " + std::to_string(p) + " " + name + "\n";
    }
    std::ofstream(dir / "art" / "manifest.txt") << manifest;

    fs::path out = dir / "GrDataC.dat";
    ASSERT_EQ(tool("pack-graphics --manifest " + (dir / "art" / "manifest.txt").string() + " --out " + out.string(),
                   dir / "err"),
              0)
        << slurp(dir / "err");
    // The tool's output goes through the loader itself, so the two have to agree on the format.
    test::OwnedBank owned;
    ASSERT_EQ(loadSpriteBankFrom(owned.bank, out.c_str()), 1);
    EXPECT_EQ(owned.bank.objects[Lava][7].width, 21);
    // 200 is a multiple of 8, so rounding red to its steps leaves it unchanged.
    EXPECT_EQ(owned.bank.objects[Lava][0].pixels[0], 200);  // red 50 * 4 as drawn

    // A missing image names its manifest line.
    fs::remove(dir / "art" / "g3.png");
    EXPECT_NE(tool("pack-graphics --manifest " + (dir / "art" / "manifest.txt").string() + " --out " + out.string(),
                   dir / "err"),
              0);
    EXPECT_NE(slurp(dir / "err").find("line 68"), std::string::npos) << slurp(dir / "err");
}
