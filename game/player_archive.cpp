/*
 * Packs the player's files into one archive and unpacks it again. Each file is framed by a line
 * with its name and byte count, between a fixed header and an 'end' line. Export collects the
 * fixed names that exist, then the player's own levels, and checks the total size; import parses
 * the whole archive before it writes the first file, so a malformed one changes nothing on disk.
 * The two folder functions wrap this around an archive kept under a set name in the per-user
 * folder and turn the outcome into a line for the player.
 */
#include "game/player_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "game/language.h"
#include "game/player_files.h"
#include "world/datafolder.h"
#include "world/file_io.h"
#include "world/safe_file.h"

namespace bd {

namespace {

constexpr char kHeader[] = "barrowdeep-player-files 1\n";

// Every name an archive may hold, in the order an export writes them.
std::vector<std::string> allNames() {
    std::vector<std::string> names = {"LevelInfo.dat", "settings.txt", "resume.txt"};
    for (int32_t level = 0; level < kLevelCount; ++level) {
        names.push_back(replayName(level, true));
        names.push_back(replayName(level, false));
    }
    return names;
}

// Used both when exporting and when parsing, so a file too big to be imported is already turned
// down at export.
size_t boundOf(const std::string& name) { return name == "LevelInfo.dat" ? 128 : kArchiveFileMax; }

constexpr char kLevelsFolder[] = "levels/";
// sizeof counts the terminator, so the length here is 7.
constexpr size_t kLevelsFolderLength = sizeof kLevelsFolder - 1;

// The length is compared first, since the subtraction would wrap for a string shorter than the
// tail.
bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// "USER/levels/" (the editor's folder for the player's own levels, in the per-user folder itself
// whatever set is played), or "" when there is no per-user folder.
std::string levelsFolder() {
    char folder[kPathMax];
    getUserFolder(folder);
    return folder[0] == '\0' ? "" : std::string(folder) + kLevelsFolder;
}

// The player's levels in that folder, in name order: the first kLevelSetMaxSources sources (as
// the game's list has them) and the solutions of those. Only regular files; never waits on one.
int gatherLevels(std::vector<ArchivedFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    const std::string folder = levelsFolder();
    std::error_code ec;
    // Having no levels folder is no error: the export goes on with nothing added.
    if (folder.empty() || !fs::is_directory(folder, ec)) return 1;
    std::vector<std::string> sources, solutions;
    size_t seen = 0;
    // The number of entries looked at is bounded, so a huge folder cannot hold up the export. A
    // failing increment sets ec and ends the loop; ec is looked at afterwards.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && ++seen <= 8 * kLevelSetMaxSources; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // An error code of its own, so that trouble with one entry skips it and does not end the
        // listing. is_regular_file follows links, hence the separate symlink test.
        std::error_code kind;
        if (!isLevelFileName(name) || !it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        (endsWith(name, ".txt") ? sources : solutions).push_back(name);
    }
    if (ec) {
        error = utf8Format(tr("%s cannot be read (%s)"), folder.c_str(), ec.message().c_str());
        return 0;
    }
    // Sorted before the cut, so which sources stay does not depend on the order the folder lists
    // them in.
    std::sort(sources.begin(), sources.end());
    if (sources.size() > kLevelSetMaxSources) sources.resize(kLevelSetMaxSources);
    std::vector<std::string> names;
    for (const std::string& source : sources) {
        names.push_back(source);
        // "cave.txt" loses its last 4 characters and looks for "cave.solution". A solution without
        // a chosen source is left out.
        const std::string solution = source.substr(0, source.size() - 4) + ".solution";
        if (std::find(solutions.begin(), solutions.end(), solution) != solutions.end()) names.push_back(solution);
    }
    for (const std::string& name : names) {
        ArchivedFile f{kLevelsFolder + name, {}};
        std::string why;
        const std::string path = folder + name;
        switch (readFileSafely(path.c_str(), kArchiveFileMax, f.bytes, why)) {
            case ReadResult::Read: files.push_back(std::move(f)); break;
            case ReadResult::Missing: break;  // gone since the folder was listed
            // One unreadable level fails the whole export with its reason, so the player is not
            // handed an archive that silently lacks it.
            case ReadResult::Refused: error = path + " " + why; return 0;
        }
    }
    return 1;
}

// Writes a level of the archive into the levels/ folder, made when missing.
int writeLevelFile(const ArchivedFile& f, std::string& error) {
    // The caller passes entries that readPlayerArchive accepted, so the name has its "levels/"
    // prefix and the rest passed isLevelFileName.
    const std::string folder = levelsFolder();
    if (folder.empty()) {
        error = utf8Format(tr("cannot save %s: %s"), f.name.c_str(), tr("there is no per-user folder"));
        return 0;
    }
    std::error_code ec;
    // True only when the folder was made just now, so the permissions of an existing one are left
    // alone. A failure here is not reported itself; the write below then fails and gives the
    // reason.
    if (std::filesystem::create_directory(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    const std::string path = folder + f.name.substr(kLevelsFolderLength);
    WriteFailure failure;
    if (writeFileSafely(path.c_str(), f.bytes.data(), f.bytes.size(), &failure)) return 1;
    error = utf8Format(tr("cannot save %s: %s"), path.c_str(), writeFailureText(failure).c_str());
    return 0;
}

// Tells only that the prefix is there; what follows it must still be checked with isLevelFileName.
bool isLevelEntry(const std::string& name) { return name.compare(0, kLevelsFolderLength, kLevelsFolder) == 0; }

}  // namespace

// Accepts a stem of limited length plus ".txt" or ".solution": "cave-2.txt" passes, while ".txt"
// (empty stem), "-a.txt" and "a..b.txt" do not. Slashes and backslashes are not among the allowed
// characters, so an accepted name is a single path component and stays within the levels folder.
int isLevelFileName(const std::string& name) {
    const char* tail = endsWith(name, ".txt") ? ".txt" : endsWith(name, ".solution") ? ".solution" : nullptr;
    if (tail == nullptr) return 0;
    const std::string stem = name.substr(0, name.size() - std::strlen(tail));
    if (stem.empty() || stem.size() > kLevelFileNameMax || name.find("..") != std::string::npos) return 0;
    // It starts with a letter or digit (never hidden, never taken for an option), as the web
    // page's store has the names it keeps.
    for (size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && (i == 0 || (c != '-' && c != '_' && c != '.'))) return 0;
    }
    return 1;
}

// Exact match against the fixed names, built once on the first call. Names under "levels/" are not
// among them and are judged separately.
int isArchivedName(const std::string& name) {
    static const std::vector<std::string> names = allNames();
    for (const std::string& n : names)
        if (n == name) return 1;
    return 0;
}

// Walks the bytes with p, which stands at the start of a line on each turn of the loop. File
// contents are skipped by their stated length and not searched, so they may hold newlines or even
// a line "end".
int readPlayerArchive(const uint8_t* data, size_t size, std::vector<ArchivedFile>& files, std::string& error) {
    files.clear();
    // Clears what was gathered so far, so a refusal never hands back part of an archive.
    auto refuse = [&](const std::string& why) {
        files.clear();
        error = "not a file of the player's files: " + why;
        return 0;
    };
    if (size > kArchiveMax) return refuse("it is larger than " + std::to_string(kArchiveMax) + " bytes");
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + size;
    const size_t headerLength = sizeof kHeader - 1;
    if (size < headerLength || std::memcmp(p, kHeader, headerLength) != 0)
        return refuse("it does not start with 'barrowdeep-player-files 1'");
    p += headerLength;
    for (;;) {
        // The search is bounded by the bytes left, since the data need not have a terminator.
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (eol == nullptr) return refuse("it ends without its 'end' line");
        std::string line(p, eol);
        p = eol + 1;
        if (line == "end") break;
        if (line.compare(0, 5, "file ") != 0) return refuse("a line '" + line.substr(0, 40) + "' it does not understand");
        // The size follows the last space. In "file settings.txt 12" that space is at 17, giving
        // the name of 12 characters from 5 on and the number "12". In "file settings.txt" the last
        // space is at 4, which the checks below refuse.
        const size_t space = line.rfind(' ');
        const std::string name = line.substr(5, space > 5 ? space - 5 : 0);
        const std::string number = line.substr(space + 1);
        // Tested before the general name check, so a bad level name gets a message of its own.
        if (space > 5 && isLevelEntry(name) && !isLevelFileName(name.substr(kLevelsFolderLength)))
            return refuse(utf8Format(tr("'%s' is not a name a level of the player's may have"), line.substr(5, 40).c_str()));
        if (space <= 5 || (!isArchivedName(name) && !isLevelEntry(name)))
            return refuse("'" + line.substr(5, 40) + "' is not one of the player's files");
        // At most 8 digits, so stoul can neither throw nor overflow. Leading zeros are refused but
        // a plain "0" is allowed, for an empty file.
        if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos ||
            (number.size() > 1 && number[0] == '0'))
            return refuse("the size of " + name + " is not a number");
        const size_t length = std::stoul(number);
        if (length > boundOf(name)) return refuse(name + " is larger than it can be");
        for (const ArchivedFile& f : files)
            if (f.name == name) return refuse(name + " is in it twice");
        if (files.size() >= kArchiveFilesMax) return refuse("it holds too many files");
        // The extra byte is the newline that closes the contents. The length test comes first, so
        // p[length] is read only when it lies within the data.
        if (static_cast<size_t>(end - p) < length + 1 || p[length] != '\n') return refuse(name + " is cut short");
        files.push_back({name, std::string(p, length)});
        p += length + 1;
    }
    if (p != end) return refuse("something follows its 'end' line");
    return 1;
}

// The inverse of readPlayerArchive: a settings.txt holding "abc" becomes "file settings.txt 3", a
// newline, "abc" and a newline. It checks neither names nor sizes; that is up to the caller.
std::string writePlayerArchive(const std::vector<ArchivedFile>& files) {
    std::string out = kHeader;
    for (const ArchivedFile& f : files) {
        out += "file " + f.name + " " + std::to_string(f.bytes.size()) + "\n";
        out += f.bytes;
        out += '\n';
    }
    out += "end\n";
    return out;
}

int exportPlayerFiles(std::string& archive, int& count, std::string& error) {
    count = 0;
    std::vector<ArchivedFile> files;
    for (const std::string& name : allNames()) {
        char path[kPathMax];
        if (!userFilePath(path, name.c_str())) {
            error = "there is no per-user folder to take the player's files from";
            return 0;
        }
        // A file the player does not have yet is left out; one that exists but cannot be read
        // fails the export.
        if (!pathExists(path)) continue;
        ArchivedFile f{name, {}};
        if (!readPlayerFile(name.c_str(), boundOf(name), f.bytes, error)) return 0;
        files.push_back(std::move(f));
    }
    if (!gatherLevels(files, error)) return 0;
    archive = writePlayerArchive(files);
    // readPlayerArchive refuses anything above this size, so such an export could not be imported
    // again.
    if (archive.size() > kArchiveMax) {
        archive.clear();
        error = utf8Format(tr("the player's files come to more than the %d bytes an archive holds"), static_cast<int>(kArchiveMax));
        return 0;
    }
    count = static_cast<int>(files.size());
    return 1;
}

// Files are written in the archive's order and the first failure stops it. Those already written
// stay, and count tells how many they were.
int importPlayerFiles(const uint8_t* data, size_t size, int& count, std::string& error) {
    count = 0;
    std::vector<ArchivedFile> files;
    if (!readPlayerArchive(data, size, files, error)) return 0;
    for (const ArchivedFile& f : files) {
        if (!(isLevelEntry(f.name) ? writeLevelFile(f, error) : writePlayerFile(f.name.c_str(), f.bytes, error))) return 0;
        ++count;
    }
    return 1;
}

int exportPlayerFilesToFolder(std::string& line) {
    std::string archive, error;
    int count = 0;
    char path[kPathMax];
    if (!userFilePath(path, kPlayerArchiveName)) {
        line = utf8Of(tr("there is no per-user folder to export the player's files to"));
        return 0;
    }
    // Whichever of the two steps fails leaves its reason in error; the second does not run after a
    // failed first.
    if (!exportPlayerFiles(archive, count, error) || !writePlayerFile(kPlayerArchiveName, archive, error)) {
        line = utf8Format(tr("cannot export the player's files: %s"), error.c_str());
        return 0;
    }
    line = utf8Format(trn("%d file exported to %s", "%d files exported to %s", count), count, path);
    return 1;
}

int importPlayerFilesFromFolder(std::string& line) {
    std::string text, error;
    int count = 0, missing = 0;
    char path[kPathMax];
    if (!userFilePath(path, kPlayerArchiveName)) {
        line = utf8Of(tr("there is no per-user folder to import the player's files from"));
        return 0;
    }
    // missing separates an archive that is not there, answered with where to put one, from one
    // that cannot be read.
    if (!readPlayerFile(kPlayerArchiveName, kArchiveMax, text, error, &missing)) {
        line = missing ? utf8Format(tr("nothing to import: put an exported file at %s"), path)
                       : utf8Format(tr("cannot import the player's files: %s"), error.c_str());
        return 0;
    }
    if (!importPlayerFiles(reinterpret_cast<const uint8_t*>(text.data()), text.size(), count, error)) {
        line = utf8Format(tr("cannot import %s: %s"), path, error.c_str());
        return 0;
    }
    line = utf8Format(trn("%d file imported from %s; start the game again to play with them",
                          "%d files imported from %s; start the game again to play with them", count),
                      count, path);
    return 1;
}

}  // namespace bd
