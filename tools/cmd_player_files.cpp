// export-player-files and import-player-files: the player's files (progress, resume, settings,
// replays, the levels made in the editor) of the per-user folder as one file and back
// (game/player_archive.h), to take them to another machine or into the web page, or to keep a copy.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/player_archive.h"
#include "tools/tool.h"
#include "world/data_file.h"
#include "world/datafolder.h"

namespace {

int runExport(int argc, char** argv) {
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return bd::tool::fail("export-player-files: unexpected argument '%s' (export-player-files --out FILE)", argv[i]);
    }
    if (out == nullptr) return bd::tool::fail("export-player-files: needs --out FILE");
    std::string archive, error;
    int count = 0;
    if (!bd::exportPlayerFiles(archive, count, error)) return bd::tool::fail("export-player-files: %s", error.c_str());
    if (int failed = bd::tool::writeWholeFile("export-player-files", out, archive.data(), archive.size())) return failed;
    char folder[bd::kPathMax];
    bd::getUserFolder(folder);
    std::fprintf(stderr, "export-player-files: %d files of %s in %s\n", count, folder, out);
    return 0;
}

int runImport(int argc, char** argv) {
    if (argc != 2) return bd::tool::fail("import-player-files: needs the file (import-player-files FILE)");
    bd::FileProblem problem = bd::FileProblem::None;
    std::FILE* f = bd::openDataFile(argv[1], &problem);
    if (f == nullptr) return bd::tool::fail("import-player-files: %s %s", argv[1], bd::fileProblemText(problem));
    // One byte past the bound: a larger file is refused by the reader, never read whole.
    std::vector<uint8_t> bytes(bd::kArchiveMax + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return bd::tool::fail("import-player-files: %s cannot be read", argv[1]);
    std::string error;
    int count = 0;
    if (!bd::importPlayerFiles(bytes.data(), got, count, error))
        return bd::tool::fail("import-player-files: %s: %s", argv[1], error.c_str());
    char folder[bd::kPathMax];
    bd::getUserFolder(folder);
    std::fprintf(stderr, "import-player-files: %d files into %s (close the game first: a running game keeps its own)\n",
                 count, folder);
    return 0;
}

bd::tool::ToolCommand exportFiles{"export-player-files",
                                  "export-player-files --out FILE   the player's files (progress, resume, settings, replays) as one file",
                                  runExport};
bd::tool::ToolCommand importFiles{"import-player-files",
                                  "import-player-files FILE   put the player's files of such a file into the per-user folder",
                                  runImport};

}  // namespace
