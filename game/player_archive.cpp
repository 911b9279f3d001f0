#include "game/player_archive.h"

#include <cstdio>
#include <cstring>

#include "game/language.h"
#include "game/player_files.h"
#include "world/datafolder.h"
#include "world/file_io.h"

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

size_t boundOf(const std::string& name) { return name == "LevelInfo.dat" ? 128 : kArchiveFileMax; }

}  // namespace

int isArchivedName(const std::string& name) {
    static const std::vector<std::string> names = allNames();
    for (const std::string& n : names)
        if (n == name) return 1;
    return 0;
}

int readPlayerArchive(const uint8_t* data, size_t size, std::vector<ArchivedFile>& files, std::string& error) {
    files.clear();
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
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (eol == nullptr) return refuse("it ends without its 'end' line");
        std::string line(p, eol);
        p = eol + 1;
        if (line == "end") break;
        if (line.compare(0, 5, "file ") != 0) return refuse("a line '" + line.substr(0, 40) + "' it does not understand");
        const size_t space = line.rfind(' ');
        const std::string name = line.substr(5, space > 5 ? space - 5 : 0);
        const std::string number = line.substr(space + 1);
        if (space <= 5 || !isArchivedName(name)) return refuse("'" + line.substr(5, 40) + "' is not one of the player's files");
        if (number.empty() || number.size() > 8 || number.find_first_not_of("0123456789") != std::string::npos ||
            (number.size() > 1 && number[0] == '0'))
            return refuse("the size of " + name + " is not a number");
        const size_t length = std::stoul(number);
        if (length > boundOf(name)) return refuse(name + " is larger than it can be");
        for (const ArchivedFile& f : files)
            if (f.name == name) return refuse(name + " is in it twice");
        if (files.size() >= kArchiveFilesMax) return refuse("it holds too many files");
        if (static_cast<size_t>(end - p) < length + 1 || p[length] != '\n') return refuse(name + " is cut short");
        files.push_back({name, std::string(p, length)});
        p += length + 1;
    }
    if (p != end) return refuse("something follows its 'end' line");
    return 1;
}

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
        if (!pathExists(path)) continue;
        ArchivedFile f{name, {}};
        if (!readPlayerFile(name.c_str(), boundOf(name), f.bytes, error)) return 0;
        files.push_back(std::move(f));
    }
    count = static_cast<int>(files.size());
    archive = writePlayerArchive(files);
    return 1;
}

int importPlayerFiles(const uint8_t* data, size_t size, int& count, std::string& error) {
    count = 0;
    std::vector<ArchivedFile> files;
    if (!readPlayerArchive(data, size, files, error)) return 0;
    for (const ArchivedFile& f : files) {
        if (!writePlayerFile(f.name.c_str(), f.bytes, error)) return 0;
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
