// The page's export and import of the player's files as one file (game/player_archive.h), on
// the per-user folder of the module's file system, which page.js keeps in the browser's store.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "game/player_archive.h"

namespace {

std::string archive;  // the last export
std::string problem;  // why the last export or import failed

}  // namespace

extern "C" {

// Gathers the player's files; the number of files, or -1 with bd_web_archive_error() saying why.
// The archive is then at bd_web_export_data(), bd_web_export_size() bytes.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_export_files() {
    int count = 0;
    if (!bd::exportPlayerFiles(archive, count, problem)) return -1;
    return count;
}
EMSCRIPTEN_KEEPALIVE const char* bd_web_export_data() { return archive.data(); }
EMSCRIPTEN_KEEPALIVE int32_t bd_web_export_size() { return static_cast<int32_t>(archive.size()); }

// Puts the files of an archive into the per-user folder: the number of files, or -1 with
// bd_web_archive_error() saying why (nothing is written when the archive does not read).
EMSCRIPTEN_KEEPALIVE int32_t bd_web_import_files(const uint8_t* bytes, int32_t size) {
    int count = 0;
    if (size < 0 || !bd::importPlayerFiles(bytes, static_cast<size_t>(size), count, problem)) return -1;
    return count;
}

EMSCRIPTEN_KEEPALIVE const char* bd_web_archive_error() { return problem.c_str(); }

}  // extern "C"
