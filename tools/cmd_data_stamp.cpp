// data-stamp: DataStamp.txt for a finished data folder (world/data_stamp.h): the version and
// build time of the data, and the size and digest of each of its files, so that the game can
// tell a complete, current data set from a damaged or stale copy. With --check it reads a
// folder's stamp and checks the folder against it instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/tool.h"
#include "world/data_stamp.h"

namespace {

// The arguments are read first, then one of two paths runs. With --check a folder's stamp is read
// and judged, and the function returns 0 or 1 before the making options are looked at. Otherwise a
// new stamp is built in memory from the named files and written as the last step.
int runDataStamp(int argc, char** argv) {
    const char* dir = nullptr;
    const char* version = nullptr;
    const char* built = nullptr;
    const char* check = nullptr;
    const char* outPath = nullptr;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) dir = argv[++i];
        else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) version = argv[++i];
        else if (std::strcmp(argv[i], "--built") == 0 && i + 1 < argc) built = argv[++i];
        else if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc) check = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) outPath = argv[++i];
        else if (argv[i][0] != '-') names.emplace_back(argv[i]);
        else return bd::tool::fail("data-stamp: unexpected argument '%s'", argv[i]);
    }
    static bd::DataStamp stamp;
    if (check != nullptr) {
        std::string folder = check;
        // A slash is added where it is missing: "data" becomes "data/", while "data/" stays as it
        // is.
        if (folder.empty() || folder.back() != '/') folder += '/';
        char why[512];
        bd::DataSetState state = bd::checkDataSet(folder.c_str(), stamp, why, sizeof why);
        if (state == bd::DataSetState::Complete) {
            char text[64];
            bd::describeDataStamp(stamp, text, sizeof text);
            std::printf("%s: complete, %d files, %s\n", folder.c_str(), stamp.fileCount, text);
            return 0;
        }
        // An unstamped folder has its own wording here, and for the other states the reason left
        // in why is shown. Both return 1, so a script can take 0 to mean complete.
        std::printf("%s: %s\n", folder.c_str(), state == bd::DataSetState::Unstamped ? "no stamp, but the levels load" : why);
        return 1;
    }
    if (dir == nullptr || version == nullptr || built == nullptr || names.empty())
        return bd::tool::fail("data-stamp: needs --dir DIR --version V --built SECONDS and the file names");
    // The reset must come before the version is parsed, because parseStampVersion writes straight
    // into stamp.version. It also sets the count of files back to its starting value.
    stamp = bd::DataStamp{};
    char* end = nullptr;
    long long t = std::strtoll(built, &end, 10);
    // strtoll stops at the first character it can't use. With end still at the start there were no
    // digits, and a character left at end means trailing text, so "" and "12x" are both refused,
    // as is a negative time.
    if (!bd::parseStampVersion(version, stamp.version) || end == built || *end != '\0' || t < 0)
        return bd::tool::fail("data-stamp: '%s' or '%s' is not a version or a time", version, built);
    stamp.built = t;
    // unique drops equal neighbours alone, so the sort has to come first. It also makes the order
    // of the entries independent of the command line: "b a b" is stamped as a, b, and the repeat
    // does not count towards the limit.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.size() > static_cast<size_t>(bd::kStampFilesMax)) return bd::tool::fail("data-stamp: too many files");
    for (const std::string& name : names) {
        // The one added to the length is for the terminating zero.
        if (name.size() + 1 > static_cast<size_t>(bd::kStampNameMax) || name.find('/') != std::string::npos)
            return bd::tool::fail("data-stamp: '%s' is not a plain file name", name.c_str());
        std::string path = std::string(dir) + "/" + name;
        // The entry is filled in place and counted before its file is read. A failed digest
        // returns from the function, so a half-filled entry does not reach the output.
        bd::StampedFile& e = stamp.files[stamp.fileCount++];
        std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
        char why[160];
        if (!bd::digestDataFile(path.c_str(), bd::kStampFileSizeMax, e.size, e.digest, why, sizeof why))
            return bd::tool::fail("data-stamp: %s %s", path.c_str(), why);
        if (e.size > bd::kStampFileSizeMax) return bd::tool::fail("data-stamp: %s is too large to stamp", path.c_str());
    }
    static char text[bd::kStampMax];
    size_t len = bd::formatDataStamp(stamp, text, sizeof text);
    // A length of 0 means the text did not fit. Nothing has been written by then, so a stamp
    // already in the folder stays as it was.
    if (len == 0) return bd::tool::fail("data-stamp: the stamp does not fit %d bytes", static_cast<int>(sizeof text));
    std::string out = outPath != nullptr ? outPath : std::string(dir) + "/" + bd::kDataStampName;
    return bd::tool::writeWholeFile("data-stamp", out.c_str(), text, len);
}

bd::tool::ToolCommand dataStamp{"data-stamp",
                                "data-stamp --dir DIR --version V --built SECONDS [--out FILE] FILE...   DataStamp.txt for a data folder "
                                "(data-stamp --check DIR checks one)",
                                runDataStamp};

}  // namespace
