// barrowdeep-tool tiled: a level out to the Tiled map editor and back (TMX, and Tiled's JSON),
// every shipped level unchanged; the refusals of the readers with their line and reason; and the
// round trip through Tiled's own command line (saved as JSON and as TMX) where Tiled is installed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "data/png_io.h"
#include "tests/support/shipped_levels.h"
#include "tests/support/temp_dir.h"
#include "world/level_pack.h"
#include "world/tiled_map.h"

using namespace bd;
namespace fs = std::filesystem;

namespace {

// The tool and the data folder are both taken from the build tree, so the tests run what was just
// built, whatever the current folder is.
const std::string kTool = std::string(BD_BINARY_DIR) + "/barrowdeep-tool";
const std::string kData = std::string(BD_BINARY_DIR) + "/data/Barrowdeep";

// Runs a command; its exit code, stdout and stderr into `err` (when given).
int run(const std::string& cmd, const fs::path& err) {
    // The shell drops standard output and only standard error reaches `err`. Each call truncates
    // that file, so reading it afterwards gives the messages of the last command alone.
    const int status = std::system((cmd + " >/dev/null 2>" + err.string()).c_str());
    // A shell ended by a signal, or one that could not be started, gives -1, which matches neither
    // the 0 nor the 2 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole file byte for byte; a file that cannot be opened reads as an empty string, so a
// failure message built from it is merely blank.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // A pattern that no longer fits the fixture is reported here by name; otherwise the case would
    // feed the reader an unchanged, valid map and fail with a misleading message.
    if (at == std::string::npos) ADD_FAILURE() << "the fixture holds no '" << from << "'";
    else text.replace(at, from.size(), to);
    return text;
}

// Both level sources read as the same level: the map, the title, the note and the needs.
void expectSameLevel(const TextMap& a, const TextMap& b, const std::string& what) {
    // The checks are EXPECT, not ASSERT, so one run shows every difference between the two levels,
    // each labelled with `what`.
    EXPECT_EQ(a.level.width, b.level.width) << what;
    EXPECT_EQ(a.level.height, b.level.height) << what;
    // The three layers lie one after another in `cells`, each width x height: the 3 x 2 room
    // compares 3 * 2 * 3 = 18 cells. What lies beyond them is no part of the level and is left
    // out.
    const size_t n = static_cast<size_t>(a.level.width) * static_cast<size_t>(a.level.height) * 3;
    EXPECT_TRUE(std::equal(a.level.cells, a.level.cells + n, b.level.cells)) << what << ": the maps differ";
    // These compare the characters, not the pointers, so escapes in a Tiled file must have been
    // decoded to match.
    EXPECT_STREQ(a.title, b.title) << what;
    EXPECT_STREQ(a.note, b.note) << what;
    EXPECT_STREQ(a.needs, b.needs) << what;
}

// A small map as Tiled writes it, with a tileset of its own (ids in another order than ours):
// a room with the hero and the exit door over a wall, on floor.
const char* const kTmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="3" height="2" tilewidth="21" tileheight="21" infinite="0">
 <properties>
  <property name="title" value="Room"/>
  <property name="note" value="A room &amp; a door."/>
 </properties>
 <tileset firstgid="1" name="ours" tilewidth="21" tileheight="21" tilecount="4" columns="4">
  <image source="t.png" width="84" height="21"/>
  <tile id="0"><properties><property name="legend" value="#"/></properties></tile>
  <tile id="1"><properties><property name="legend" value="_"/></properties></tile>
  <tile id="2"><properties><property name="legend" value="&gt;"/></properties></tile>
  <tile id="3"><properties><property name="legend" value="E"/></properties></tile>
 </tileset>
 <layer id="1" name="ground" width="3" height="2">
  <data encoding="csv">
2,2,2,
2,2,2
</data>
 </layer>
 <layer id="2" name="middle" width="3" height="2">
  <data encoding="csv">
3,0,4,
1,1,1
</data>
 </layer>
</map>
)";

// The same room in Tiled's JSON map format.
const char* const kJson = R"({ "type": "map", "orientation": "orthogonal", "width": 3, "height": 2, "infinite": false,
  "properties": [{"name": "title", "type": "string", "value": "Room"},
                 {"name": "note", "type": "string", "value": "A room \u0026 a door."}],
  "tilesets": [{"firstgid": 1, "name": "ours", "tiles": [
    {"id": 0, "properties": [{"name": "legend", "type": "string", "value": "#"}]},
    {"id": 1, "properties": [{"name": "legend", "type": "string", "value": "_"}]},
    {"id": 2, "properties": [{"name": "legend", "type": "string", "value": ">"}]},
    {"id": 3, "properties": [{"name": "legend", "type": "string", "value": "E"}]}]}],
  "layers": [
    {"type": "tilelayer", "name": "ground", "width": 3, "height": 2, "data": [2, 2, 2, 2, 2, 2]},
    {"type": "tilelayer", "name": "middle", "width": 3, "height": 2, "data": [3, 0, 4, 1, 1, 1]}]
}
)";

const char* const kRoom = "title: Room\nnote: A room & a door.\nground:\n___\n___\nmiddle:\n>.E\n###\n";

}  // namespace

TEST(Tiled, ReadsTmxAndJsonByTheirLegendProperties) {
    auto room = std::make_unique<TextMap>();
    char why[256];
    // The yardstick must parse first: without it the comparisons below would say nothing about the
    // Tiled reader.
    ASSERT_EQ(parseTextMap(kRoom, *room, why, sizeof why), 1) << why;
    for (const char* text : {kTmx, kJson}) {
        // A new map for each format, so nothing read from the TMX can make the JSON comparison
        // pass.
        auto map = std::make_unique<TextMap>();
        std::string error;
        // No format is passed in: the reader has to tell TMX from JSON by the text itself. Neither
        // fixture holds a zero byte, so strlen gives the full length.
        ASSERT_EQ(readTiledMap(text, std::strlen(text), *map, error), 1) << error;
        // Both pointers come from the list above, so comparing addresses is enough to name the
        // format in a failure.
        expectSameLevel(*map, *room, text == kTmx ? "TMX" : "JSON");
    }
}

// Each fixture changed in one place, and what the reader says about it.
TEST(Tiled, RefusesWhatIsNotALevelOfOursWithTheLineAndTheReason) {
    // Thirty arrays inside one another, put in as the value of "infinite"; the reader must stop at
    // its depth limit before it judges whether the value makes sense there.
    const std::string deep = std::string(30, '[') + std::string(30, ']');
    std::string nested;
    for (int i = 0; i < 30; ++i) nested += "<a>";
    for (int i = 0; i < 30; ++i) nested += "</a>";
    // One broken map for each row. Line numbers count from the first line of the raw string, so
    // adding or removing a line in a fixture shifts the expected messages below it. In the first
    // row cell number 9 less firstgid 1 gives tile 8, which the tileset doesn't describe. The
    // flipped tile is 2147483652 = 2^31 + 4: the 'E' tile with Tiled's horizontal flip bit set.
    struct Case {
        const char* what;
        // A std::string rather than a C string, because the zero byte case carries a NUL inside
        // the text; its replacement is built with an explicit length of 5 for the same reason.
        std::string text;
        // A part of the expected message, not all of it: the JSON unknown tile row, for one,
        // leaves off the ending about the legend property.
        const char* says;
    } cases[] = {
        {"unknown tile", replaced(kTmx, "3,0,4,", "3,0,9,"),
         "line 22: middle layer, cell 2,0: tile 9 (tile 8 of tileset ours) is not one of ours: it has no legend property"},
        {"flipped tile", replaced(kTmx, "3,0,4,", "3,0,2147483652,"), "line 22: middle layer, cell 2,0: a flipped or turned tile"},
        {"wall in the ground", replaced(kTmx, "2,2,2\n</data>", "2,1,2\n</data>"),
         "line 17: ground layer, cell 1,1: '#' does not belong in the ground layer"},
        {"unknown legend", replaced(kTmx, "value=\"E\"", "value=\"?\""), "line 12: tile 3 of tileset ours: legend \"?\" is not one object of ours"},
        {"a tile with two legends", replaced(kTmx, "<tile id=\"3\">", "<tile id=\"2\">"), "line 7: tile 2 of tileset ours names two legends"},
        {"no note", replaced(kTmx, "<property name=\"note\"", "<property name=\"Note\""), "line 2: the map has no note (a map property note)"},
        {"too wide", replaced(kTmx, "width=\"3\" height=\"2\" tilewidth", "width=\"19\" height=\"2\" tilewidth"),
         "line 2: the map is 19 x 2 cells; a level is 1 x 1 to 18 x 13"},
        {"layer size", replaced(kTmx, "name=\"ground\" width=\"3\"", "name=\"ground\" width=\"4\""), "line 14: layer ground is 4 x 2, the map 3 x 2"},
        {"cells missing", replaced(kTmx, "2,2,2\n</data>", "2,2\n</data>"), "line 15: layer ground holds 5 cells, not 6"},
        {"base64", replaced(kTmx, "<data encoding=\"csv\">\n2,2,2,\n2,2,2", "<data encoding=\"base64\">\nAgAAAAIAAAACAAAA"),
         "line 15: layer ground is written as base64, not CSV"},
        {"compressed", replaced(kTmx, "<data encoding=\"csv\">\n2,2,2,\n2,2,2", "<data encoding=\"base64\" compression=\"zlib\">\neJw="),
         "line 15: layer ground is compressed"},
        {"external tileset", replaced(kTmx, "<tileset firstgid=\"1\"", "<tileset firstgid=\"1\" source=\"ours.tsx\""),
         "line 7: tileset ours is in a file of its own"},
        {"object layer", replaced(kTmx, "</map>", "<objectgroup id=\"3\" name=\"notes\"/>\n</map>"),
         "line 26: layer notes is objectgroup, not a tile layer"},
        {"layer name", replaced(kTmx, "name=\"middle\"", "name=\"Middle\""), "line 20: a tile layer named \"Middle\": only ground, middle and top are read"},
        {"infinite", replaced(kTmx, "infinite=\"0\"", "infinite=\"1\""), "line 2: the map is infinite"},
        {"line break in the title", replaced(kTmx, "value=\"Room\"", "value=\"Ro&#10;om\""), "line 4: property title holds a line break"},
        {"no hero", replaced(kTmx, "3,0,4,", "0,0,4,"), "line 4: no hero"},
        {"never closed", replaced(kTmx, "</map>\n", ""), "<map> is never closed"},
        {"wrong closing tag", replaced(kTmx, "2,2,2\n</data>", "2,2,2\n</date>"), "line 18: </date> closes no open element"},
        {"DOCTYPE", replaced(kTmx, "<map ", "<!DOCTYPE map [<!ENTITY a \"b\">]>\n<map "), "line 2: a declaration (DOCTYPE, CDATA)"},
        {"unknown entity", replaced(kTmx, "&amp;", "&bogus;"), "line 5: &bogus; is not a character reference"},
        {"nested too deep", replaced(kTmx, "</map>", nested + "</map>"), "line 26: elements nested too deep"},
        {"a zero byte", replaced(kTmx, "Room", std::string("Ro\0om", 5)), "line 4: not UTF-8 text"},
        {"not Tiled", "title: Room\n", "line 1: neither a TMX (XML) nor a JSON map of Tiled"},
        {"JSON base64", replaced(kJson, "\"data\": [2, 2, 2, 2, 2, 2]", "\"encoding\": \"base64\", \"data\": \"AgAAAA==\""),
         "line 10: layer ground is written as base64, not CSV"},
        {"JSON unknown tile", replaced(kJson, "[3, 0, 4, 1, 1, 1]", "[3, 0, 7, 1, 1, 1]"),
         "line 11: middle layer, cell 2,0: tile 7 (tile 6 of tileset ours) is not one of ours"},
        {"JSON too high", replaced(kJson, "\"height\": 2, \"infinite\"", "\"height\": 14, \"infinite\""), "line 1: the map is 3 x 14 cells"},
        {"JSON group layer", replaced(kJson, "\"type\": \"tilelayer\", \"name\": \"middle\"", "\"type\": \"group\", \"name\": \"middle\""),
         "line 11: layer middle is group, not a tile layer"},
        {"JSON key twice", replaced(kJson, "\"width\": 3, \"height\": 2, \"infinite\"", "\"width\": 3, \"width\": 3, \"infinite\""),
         "line 1: \"width\" given twice in one object"},
        {"JSON nested too deep", replaced(kJson, "\"infinite\": false", "\"infinite\": " + deep), "line 1: values nested too deep"},
        {"JSON lone surrogate", replaced(kJson, "Room", "R\\udc00m"), "line 2: a lone low surrogate"},
        {"JSON cut short", std::string(kJson).substr(0, 300), "line 4: a string that never ends"},
    };
    for (const Case& c : cases) {
        // Each case gets its own map and error text, so no refusal can be mistaken for the one
        // before it.
        auto map = std::make_unique<TextMap>();
        std::string error;
        // The size is passed from the string, not measured by strlen, so the reader sees the bytes
        // after an embedded NUL. EXPECT lets the remaining cases run when one fails.
        EXPECT_EQ(readTiledMap(c.text.data(), c.text.size(), *map, error), 0) << c.what;
        // Being refused is not enough: a map turned down for another reason, or at another line,
        // fails here and prints the message it really got.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // Messages stay on one line even when the text they complain about holds a line break, as
        // the title with &#10; does.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Tiled, ExportThenImportIsTheIdentityOnEveryShippedLevel) {
    // Holds the files of both directions and the error output; it is removed on leaving the test,
    // also when an ASSERT returns early.
    test::TempDir temp("tiled-levels");
    for (int n = 0; n < kLevelCount; ++n) {
        const std::string source = test::shippedLevelSource(n);
        // The same two names serve every level, each round writing over the last. This is sound
        // because both commands must exit with 0 before the results are read.
        const fs::path tmx = temp.path / "level.tmx", back = temp.path / "back.txt";
        // The export is given the data folder, while the import below gets only the two file
        // names: the legend properties in the TMX are enough to read the tiles back.
        ASSERT_EQ(run(kTool + " tiled export " + source + " " + tmx.string() + " --data " + kData, temp.path / "err"), 0)
            << source << ": " << slurp(temp.path / "err");
        ASSERT_EQ(run(kTool + " tiled import " + tmx.string() + " " + back.string(), temp.path / "err"), 0)
            << source << ": " << slurp(temp.path / "err");
        auto a = std::make_unique<TextMap>(), b = std::make_unique<TextMap>();
        std::string error;
        // Source and result go through the same reader and are compared as levels, so layout and
        // comments in the text file may change on the way, but not the map, title, note or needs.
        ASSERT_EQ(readLevelSource(source, *a, error), 1) << error;
        ASSERT_EQ(readLevelSource(back.string(), *b, error), 1) << error;
        expectSameLevel(*a, *b, source);
    }
    // The tileset's picture beside the map: one tile of 21 pixels for every object of ours.
    png::Image tiles;
    std::string error;
    // The loop's exports left this picture next to level.tmx; it is looked at once, after the last
    // of them.
    ASSERT_EQ(png::readPng((temp.path / "barrowdeep-tiles.png").string(), tiles, error), 1) << error;
    // Ten tiles of 21 pixels in each row.
    EXPECT_EQ(tiles.width, 210);
    // The rows are rounded up so that a part-filled last row counts: 31 tiles would give (31 + 9)
    // / 10 = 4 rows, 84 pixels. The division must come before the multiplication by 21.
    EXPECT_EQ(tiles.height, (tiledTileCount() + 9) / 10 * 21);
}

TEST(Tiled, TheToolRefusesWithTheFileTheLineAndExitTwo) {
    test::TempDir temp("tiled-refuse");
    // The same fault as the "unknown tile" case, now met through the command line.
    const std::string bad = replaced(kTmx, "3,0,4,", "3,0,9,");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the file.
    std::ofstream(temp.path / "bad.tmx", std::ios::binary) << bad;
    // Exactly 2 is asked for, not just any failure, so a crash (-1 from run) or a command the
    // shell cannot find (127) doesn't pass as a refusal.
    EXPECT_EQ(run(kTool + " tiled import " + (temp.path / "bad.tmx").string() + " " + (temp.path / "out.txt").string(),
                  temp.path / "err"),
              2);
    const std::string err = slurp(temp.path / "err");
    EXPECT_NE(err.find("bad.tmx:22: middle layer, cell 2,0: tile 9"), std::string::npos) << err;
    // One newline in all: the refusal is a single finished line, with no usage text or second
    // message after it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // A refused import must not leave a file that could be taken for a level.
    EXPECT_FALSE(fs::exists(temp.path / "out.txt"));
}

// A map we export, saved again by Tiled itself as JSON and as TMX, reads back as the same level.
TEST(Tiled, RoundTripThroughTiledsOwnCommandLine) {
    // The shell's own lookup decides; without Tiled the test is reported as skipped and returns
    // here, before anything is created.
    if (std::system("command -v tiled >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the Tiled map editor is not installed (scripts/setup.sh developer installs Debian's tiled)";
    test::TempDir temp("tiled-editor");
    // Shell assignments put in front of the command, so they hold for Tiled alone. Its home and
    // runtime folders lie in the temporary folder, away from the user's settings, and Qt's
    // offscreen platform lets it run without a display.
    const std::string env = "HOME=" + temp.path.string() + " XDG_RUNTIME_DIR=" + temp.path.string() + " QT_QPA_PLATFORM=offscreen";
    // Levels that between them hold water, pipes, fire, every layer and the largest maps.
    for (int n : {10, 33, 50}) {
        const std::string source = test::shippedLevelSource(n);
        const fs::path tmx = temp.path / "level.tmx", back = temp.path / "back.txt";
        // Exported once for each level; both formats below start from this same file.
        ASSERT_EQ(run(kTool + " tiled export " + source + " " + tmx.string() + " --data " + kData, temp.path / "err"), 0)
            << slurp(temp.path / "err");
        for (const char* format : {"json", "tmx"}) {
            // The format name differs from the file ending: "json" is saved as saved.tmj, "tmx" as
            // saved.tmx. Neither is level.tmx, so the first save cannot alter what the second one
            // reads.
            const fs::path saved = temp.path / (std::string("saved.") + (format[0] == 'j' ? "tmj" : "tmx"));
            // A Tiled that hangs is stopped after 60 seconds; timeout then exits with a code other
            // than 0 and the test fails instead of blocking the suite.
            ASSERT_EQ(run(env + " timeout 60 tiled --export-map " + format + " " + tmx.string() + " " + saved.string(), temp.path / "err"), 0)
                << slurp(temp.path / "err");
            // Tiled has rewritten the file in its own style, so this import shows that the reader
            // copes with the editor's real output and not only with what our export writes.
            ASSERT_EQ(run(kTool + " tiled import " + saved.string() + " " + back.string(), temp.path / "err"), 0)
                << source << " (" << format << "): " << slurp(temp.path / "err");
            auto a = std::make_unique<TextMap>(), b = std::make_unique<TextMap>();
            std::string error;
            ASSERT_EQ(readLevelSource(source, *a, error), 1) << error;
            ASSERT_EQ(readLevelSource(back.string(), *b, error), 1) << error;
            // Compared with the shipped source, not with our export, so a loss in any of the three
            // steps shows up.
            expectSameLevel(*a, *b, source + " through Tiled as " + format);
        }
    }
}
