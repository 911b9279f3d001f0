// level-text: the titles and notes of the level sources into LevelText.txt, which the game's
// screens show (the level file itself holds only the maps); with --pot, into a message catalog
// template instead, each text in the context "level NN", for the translators (scripts/update-po.sh).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/level_text.h"
#include "tools/tool.h"
#include "world/level_pack.h"

namespace {

// A text as a quoted string of a catalog template.
std::string poQuoted(const char* text) {
    // Quotes and backslashes get a backslash before them: the text say "hi" becomes "say \"hi\"".
    // The bytes of UTF-8 letters go through unchanged, which fits the charset named in the
    // template's header.
    std::string q = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') q += '\\';
        q += *c;
    }
    return q + "\"";
}

// The whole output is gathered in one string and written in the last statement, so a level that
// can't be read or formatted leaves an existing output file untouched.
int runLevelText(int argc, char** argv) {
    const char* dir = nullptr;
    const char* outPath = nullptr;
    bool pot = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else if (std::strcmp(argv[i], "--pot") == 0)
            pot = true;
        else
            return bd::tool::fail("level-text: unexpected argument '%s' (level-text --dir DIR --out FILE [--pot])", argv[i]);
    }
    if (dir == nullptr || outPath == nullptr) return bd::tool::fail("level-text: needs --dir DIR and --out FILE");
    std::vector<bd::LevelSource> sources;
    std::string error;
    if (!bd::findLevelSources(dir, sources, error)) {
        bd::tool::sayError(error);
        return 1;
    }
    // In a gettext template the entry with an empty msgid is the header, and its msgstr carries
    // the charset. It has to stand before the level entries.
    std::string text = pot ? "# Titles and notes of the levels, made by barrowdeep-tool level-text --pot.\n"
                             "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           : "# Titles and notes of the levels, made by barrowdeep-tool level-text.\n";
    static bd::TextMap map;
    char line[1024];
    for (const bd::LevelSource& s : sources) {
        if (!bd::readLevelSource(s.path, map, error)) {
            bd::tool::sayError(error);
            return 1;
        }
        if (pot) {
            // For a path without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the
            // whole path is taken as the name.
            const std::string name = s.path.substr(s.path.find_last_of('/') + 1);
            // The casts give both texts the same type, which the braced list needs to be looped
            // over.
            for (const char* t : {static_cast<const char*>(map.title), static_cast<const char*>(map.note)}) {
                // An empty text must be skipped, since an empty msgid would be taken for a second
                // header.
                if (t[0] == '\0') continue;
                // The context keeps equal texts of two levels apart as separate entries; level 7
                // gets "level 07". The buffer holds just this opening part, and the quoted text is
                // joined to the string, so its length is not bound by the buffer.
                std::snprintf(line, sizeof line, "#: data/levels/%s\nmsgctxt \"level %02d\"\nmsgid ", name.c_str(), s.number);
                text += line + poQuoted(t) + "\nmsgstr \"\"\n\n";
            }
            continue;
        }
        if (!bd::formatLevelTextLine(s.number, map.title, map.note, line, sizeof line))
            return bd::tool::fail("level-text: %s: the title or note does not fit one line", s.path.c_str());
        text += line;
    }
    return bd::tool::writeWholeFile("level-text", outPath, text.data(), text.size());
}

bd::tool::ToolCommand levelText{"level-text", "level-text --dir DIR --out FILE [--pot]   level titles and notes into LevelText.txt (or a catalog template)",
                                runLevelText};

}  // namespace
