#include "world/datafolder.h"

#include <cstdlib>
#include <cstring>

namespace bd {

int32_t quitRequested = 0;

namespace {
char dataFolderCache[kPathMax];  // empty until the first successful lookup
char userFolderCache[kPathMax];
char rootOption[kPathMax];
}  // namespace

#ifdef _WIN32
// Windows looks in its own places (platform/win32/folders.cpp): the registry, beside the
// program, the user's application data; and keeps the player's files out of a read-only folder.
bool findWindowsDataRoot(char* out, size_t room);
bool findWindowsUserFolder(const char* dataFolder, char* out, size_t room);
#endif

void requestQuit() { quitRequested = 1; }

void setDataRootOption(const char* dir) {
    rootOption[0] = '\0';
    if (dir != nullptr && std::strlen(dir) < sizeof rootOption) std::strcpy(rootOption, dir);
}

void resetDataFolderForTests() {
    dataFolderCache[0] = '\0';
    userFolderCache[0] = '\0';
    rootOption[0] = '\0';
    quitRequested = 0;
}

namespace {

// The folder holding the data folder: the command-line option, the environment variable, or
// the per-user data home, the first that is set and not empty.
bool findRoot(char* out, size_t room) {
    auto put = [&](const char* a, const char* b) {
        size_t la = std::strlen(a), lb = std::strlen(b);
        if (la + lb + 1 > room) return false;
        std::memcpy(out, a, la);
        std::memcpy(out + la, b, lb + 1);
        return true;
    };
    if (rootOption[0] != '\0') return put(rootOption, "");
    const char* env = std::getenv("BARROWDEEP_ROOT");
    if (env != nullptr && env[0] != '\0') return put(env, "");
#ifdef _WIN32
    return findWindowsDataRoot(out, room);
#endif
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] != '\0') return put(xdg, "");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return put(home, "/.local/share");
    return false;
}

}  // namespace

void getDataFolder(char* buf) {
    if (dataFolderCache[0] != '\0') {
        std::strcpy(buf, dataFolderCache);
        return;
    }
    char root[kPathMax];
#ifdef _WIN32
    static const char kSuffix[] = "\\Barrowdeep\\";
#else
    static const char kSuffix[] = "/Barrowdeep/";
#endif
    if (!findRoot(root, sizeof root) || std::strlen(root) + sizeof kSuffix > sizeof dataFolderCache) {
        requestQuit();
        buf[0] = '\0';
        return;
    }
    std::strcpy(dataFolderCache, root);
    std::strcat(dataFolderCache, kSuffix);
    std::strcpy(buf, dataFolderCache);
}

namespace {

int joinPath(char* buf, const char* folder, const char* name) {
    size_t lf = std::strlen(folder), ln = std::strlen(name);
    if (lf + ln + 1 > static_cast<size_t>(kPathMax)) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, folder, lf);
    std::memcpy(buf + lf, name, ln + 1);
    return 1;
}

}  // namespace

int dataFilePath(char* buf, const char* name) {
    char folder[kPathMax];
    getDataFolder(folder);
    return joinPath(buf, folder, name);
}

void getUserFolder(char* buf) {
    if (userFolderCache[0] != '\0') {
        std::strcpy(buf, userFolderCache);
        return;
    }
    char folder[kPathMax];
    getDataFolder(folder);
#ifdef _WIN32
    if (folder[0] == '\0' || !findWindowsUserFolder(folder, userFolderCache, sizeof userFolderCache))
        userFolderCache[0] = '\0';
#else
    std::strcpy(userFolderCache, folder);
#endif
    std::strcpy(buf, userFolderCache);
}

int userFilePath(char* buf, const char* name) {
    char folder[kPathMax];
    getUserFolder(folder);
    return joinPath(buf, folder, name);
}

}  // namespace bd
