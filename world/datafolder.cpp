#include "world/datafolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "world/data_stamp.h"
#include "world/file_io.h"
#include "world/folder_search.h"

// Where the build installs the data, set by the build: the folder itself (absolute) and the way
// from the game program's folder to it.
#ifndef BD_INSTALLED_DATA_DIR
#define BD_INSTALLED_DATA_DIR ""
#endif
#ifndef BD_DATA_FROM_PROGRAM
#define BD_DATA_FROM_PROGRAM ""
#endif

namespace bd {


#if defined(_WIN32)
// Windows looks in its own places (platform/win32/folders.cpp): $BARROWDEEP_ROOT, the folder
// the registry names, beside the program, the user's application data; and keeps the player's
// files in the data folder unless it cannot be written there.
bool findWindowsDataRoot(char* out, size_t room);
bool findWindowsUserFolder(const char* dataFolder, char* out, size_t room);
#endif

namespace folder_search {

char dataFolderCache[kPathMax];
char rootOption[kPathMax];
char dataProblem[2048];
char dataNotices[4096];  // what the last successful search passed over, one line each

char userFolderCache[kPathMax];
int userFolderTried = 0;
char playerSubfolder[kFileNameRoom] = "";
char userProblem[kPathMax + 256];

int installedOverridden = 0;
char installedOverride[kPathMax];

}  // namespace folder_search

using namespace folder_search;

namespace {

constexpr size_t kFolderMax = static_cast<size_t>(kPathMax - kFileNameRoom);

// ---- the machine's side: kinds of paths, making folders, where the program lies ----------

enum class PathKind { Missing, Folder, File, Other, Unreadable };

#if defined(_WIN32)

PathKind pathKind(const char* path) {
    if (isFolder(path)) return PathKind::Folder;
    return pathExists(path) ? PathKind::File : PathKind::Missing;
}

int makeOneFolder(const char* path) { return makeFolder(path) ? 0 : -1; }

#else

PathKind pathKind(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unreadable;
    if (S_ISDIR(st.st_mode)) return access(path, R_OK | X_OK) == 0 ? PathKind::Folder : PathKind::Unreadable;
    if (S_ISREG(st.st_mode)) return access(path, R_OK) == 0 ? PathKind::File : PathKind::Unreadable;
    return PathKind::Other;
}

int makeOneFolder(const char* path) {
    return mkdir(path, 0700);  // the XDG rules: folders we make for the user are private
}

// The folder of the running program, without a trailing '/'; 0 when the system does not say.
int programFolder(char* out, size_t room) {
#if defined(__EMSCRIPTEN__)
    (void)out;
    (void)room;
    return 0;
#else
    ssize_t n = readlink("/proc/self/exe", out, room - 1);
    if (n <= 0 || static_cast<size_t>(n) >= room - 1) return 0;
    out[n] = '\0';
    char* slash = std::strrchr(out, '/');
    if (slash == nullptr) return 0;
    *slash = '\0';
    return 1;
#endif
}

#endif

// ---- strings ---------------------------------------------------------------------------

void vappendf(char* buf, size_t room, const char* format, va_list args) {
    size_t len = std::strlen(buf);
    if (len + 1 >= room) return;
    std::vsnprintf(buf + len, room - len, format, args);
}

void appendf(char* buf, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappendf(buf, room, format, args);
    va_end(args);
}

// A reason for the problem line, after the ones before it.
void noteProblem(const char* format, ...) {
    if (dataProblem[0] != '\0') appendf(dataProblem, sizeof dataProblem, "; ");
    va_list args;
    va_start(args, format);
    vappendf(dataProblem, sizeof dataProblem, format, args);
    va_end(args);
}

#if !defined(_WIN32)

bool isSet(const char* v) { return v != nullptr && v[0] != '\0'; }
bool isAbsolute(const char* v) { return v[0] == '/'; }

// out = base without its trailing '/'s, then "/", sub and "/" (sub empty: base and "/").
// 0 when it would be longer than a folder of ours may be.
int folderOf(char* out, const char* base, const char* sub) {
    size_t lb = std::strlen(base);
    while (lb > 0 && base[lb - 1] == '/') --lb;
    size_t ls = std::strlen(sub);
    size_t total = lb + 1 + ls + (ls > 0 ? 1 : 0);
    if (total > kFolderMax) return 0;
    std::memcpy(out, base, lb);
    out[lb] = '/';
    std::memcpy(out + lb + 1, sub, ls);
    if (ls > 0) out[lb + 1 + ls] = '/';
    out[total] = '\0';
    return 1;
}

// ---- the search ------------------------------------------------------------------------

// Whether `folder` (ending in '/') is a readable folder holding the levels; when not, why,
// after `label` ("BARROWDEEP_ROOT: " or nothing).
// Whether `folder` (ending in '/') is a readable folder; when not, why.
int isReadableFolder(const char* folder, const char* label) {
    char path[kPathMax];
    size_t len = std::strlen(folder);
    std::memcpy(path, folder, len + 1);
    if (len > 1) path[len - 1] = '\0';  // the folder itself, not "its contents"
    switch (pathKind(path)) {
        case PathKind::Folder:
            return 1;
        case PathKind::Missing:
            noteProblem("%s%s is missing", label, folder);
            return 0;
        case PathKind::Unreadable:
            noteProblem("%s%s cannot be read", label, folder);
            return 0;
        default:
            noteProblem("%s%s is not a folder", label, path);
            return 0;
    }
}

int isDataFolder(const char* folder, const char* label) {
    if (!isReadableFolder(folder, label)) return 0;
    char path[kPathMax + 16];
    std::snprintf(path, sizeof path, "%sMapData.dat", folder);
    if (pathKind(path) != PathKind::File) {
        noteProblem("%s%s holds no readable MapData.dat", label, folder);
        return 0;
    }
    return 1;
}

// The data sets of the shared places: the first complete one of the newest build wins. A set
// without a stamp (a copy from before there were stamps) counts as older than any stamped one.
struct Candidate {
    char folder[kPathMax];
    int stamped;
    DataStamp stamp;
};
Candidate best, next;
int haveBest = 0;

void addNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void addNotice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappendf(dataNotices, sizeof dataNotices, format, args);
    va_end(args);
    appendf(dataNotices, sizeof dataNotices, "\n");
}

void describe(const Candidate& c, char* buf, size_t room) {
    if (c.stamped) describeDataStamp(c.stamp, buf, room);
    else std::snprintf(buf, room, "an unstamped copy");
}

// Weighs the data set in `folder` (a readable folder, ending in '/') against the best so far.
void weighDataSet(const char* folder, const char* label) {
    if (haveBest && std::strcmp(best.folder, folder) == 0) return;  // the same place named twice
    char why[512];
    DataSetState state = checkDataSet(folder, next.stamp, why, sizeof why);
    if (state == DataSetState::Absent) {
        noteProblem("%s%s holds no readable MapData.dat", label, folder);
        return;
    }
    if (state == DataSetState::Damaged) {
        noteProblem("%s%s %s", label, folder, why);
        addNotice("passed over the game data in %s: it %s", folder, why);
        return;
    }
    std::snprintf(next.folder, sizeof next.folder, "%s", folder);
    next.stamped = state == DataSetState::Complete;
    if (haveBest) {
        int newer = next.stamped != best.stamped ? next.stamped - best.stamped
                                                 : (next.stamped ? compareDataStamps(next.stamp, best.stamp) : 0);
        if (newer <= 0) return;
        char older[64], newerText[64];
        describe(best, older, sizeof older);
        describe(next, newerText, sizeof newerText);
        addNotice("the game data in %s (%s) is older than the one in %s (%s): using the newer", best.folder, older,
                  next.folder, newerText);
    }
    std::memcpy(&best, &next, sizeof best);
    haveBest = 1;
}


// The folder a place names, when it is usable: base must be absolute (XDG places), fit, and be
// a folder of its own before the data folder in it is looked at.
int placeFolder(char* out, const char* base, const char* sub, const char* label, const char* variable) {
    if (!isAbsolute(base) && variable != nullptr) {
        noteProblem("%s is not an absolute path (ignored)", variable);
        return 0;
    }
    if (!folderOf(out, base, sub)) {
        noteProblem("%s is longer than the game accepts", variable != nullptr ? variable : base);
        return 0;
    }
    char own[kPathMax];
    if (folderOf(own, base, "")) {
        size_t l = std::strlen(own);
        if (l > 1) own[l - 1] = '\0';
        PathKind k = pathKind(own);
        if (k == PathKind::File || k == PathKind::Other) {
            noteProblem("%s%s is not a folder", label, own);
            return 0;
        }
        if (k == PathKind::Unreadable) {
            noteProblem("%s%s cannot be read", label, own);
            return 0;
        }
    }
    return 1;
}

int tryPlace(char* out, const char* base, const char* sub, const char* label, const char* variable) {
    return placeFolder(out, base, sub, label, variable) && isDataFolder(out, label);
}

// The same for the shared places: the data set found there is weighed, not taken.
void weighPlace(const char* base, const char* sub) {
    char folder[kPathMax];
    if (placeFolder(folder, base, sub, "", nullptr) && isReadableFolder(folder, "")) weighDataSet(folder, "");
}

// The per-user data home ($XDG_DATA_HOME, else ~/.local/share), absolute, into out (room
// kPathMax); 0 and a reason in `why` when there is none.
int dataHome(char* out, char* why, size_t whyRoom) {
    why[0] = '\0';
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (isSet(xdg)) {
        if (!isAbsolute(xdg)) {
            appendf(why, whyRoom, "XDG_DATA_HOME is not an absolute path (ignored)");
        } else if (std::strlen(xdg) > kFolderMax - 16) {
            // The player chose that place: his files go nowhere else, not silently to ~/.local/share.
            appendf(why, whyRoom, "XDG_DATA_HOME is longer than the game accepts (%zu characters, at most %zu)",
                    std::strlen(xdg), kFolderMax - 16);
            return 0;
        } else {
            std::snprintf(out, kPathMax, "%s", xdg);
            return 1;
        }
    }
    const char* home = std::getenv("HOME");
    if (!isSet(home) || !isAbsolute(home)) {
        appendf(why, whyRoom, "%sHOME is %s", why[0] != '\0' ? "; " : "", isSet(home) ? "not an absolute path" : "not set");
        return 0;
    }
    if (std::strlen(home) > kFolderMax - 32) {
        appendf(why, whyRoom, "%sHOME is longer than the game accepts", why[0] != '\0' ? "; " : "");
        return 0;
    }
    std::snprintf(out, kPathMax, "%s/.local/share", home);
    return 1;
}

// The installed data folders: beside the program, then the configured one (if different).
int installedFolders(char first[kPathMax], char second[kPathMax]) {
    first[0] = second[0] = '\0';
    if (installedOverridden) {
        std::snprintf(first, kPathMax, "%s", installedOverride);
        return first[0] != '\0';
    }
    char dir[kPathMax];
    const char* rel = BD_DATA_FROM_PROGRAM;
    if (rel[0] != '\0' && programFolder(dir, sizeof dir)) {
        // "../share/barrowdeep/" from PREFIX/games: climb for each "../".
        while (std::strncmp(rel, "../", 3) == 0) {
            char* slash = std::strrchr(dir, '/');
            if (slash == nullptr) break;
            *slash = '\0';
            rel += 3;
        }
        size_t ld = std::strlen(dir), lr = std::strlen(rel);
        if (ld + 1 + lr <= kFolderMax) {
            std::memcpy(first, dir, ld);
            first[ld] = '/';
            std::memcpy(first + ld + 1, rel, lr + 1);
        }
    }
    if (std::strcmp(first, BD_INSTALLED_DATA_DIR) != 0) std::snprintf(second, kPathMax, "%s", BD_INSTALLED_DATA_DIR);
    return 1;
}

int findDataFolder(char* out) {
    dataProblem[0] = '\0';
    if (rootOption[0] != '\0') {
        if (folderOf(out, rootOption, "Barrowdeep")) return 1;
        noteProblem("the folder given with --root is longer than the game accepts");
        return 0;
    }
    const char* env = std::getenv("BARROWDEEP_ROOT");
    if (isSet(env)) {
        // Named by the player, so a relative path counts from where the game was started.
        if (std::strlen(env) > kFolderMax - sizeof "/Barrowdeep/") noteProblem("BARROWDEEP_ROOT is longer than the game accepts");
        else if (tryPlace(out, env, "Barrowdeep", "BARROWDEEP_ROOT: ", nullptr)) return 1;
    }

    // The shared places: the per-user data home, then XDG_DATA_DIRS, then where the game was
    // installed. Each data set there must be complete; of those the newest wins.
    haveBest = 0;
    dataNotices[0] = '\0';
    char base[kPathMax], why[512];
    if (dataHome(base, why, sizeof why)) {
        if (why[0] != '\0') noteProblem("%s", why);
        weighPlace(base, "barrowdeep");
    } else {
        noteProblem("no per-user data home (%s)", why);
    }

    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (!isSet(dirs)) dirs = "/usr/local/share/:/usr/share/";
    while (*dirs != '\0') {
        const char* end = std::strchr(dirs, ':');
        size_t len = end != nullptr ? static_cast<size_t>(end - dirs) : std::strlen(dirs);
        if (len >= kFolderMax) {
            noteProblem("an entry of XDG_DATA_DIRS is longer than the game accepts");
        } else if (len > 0) {
            std::memcpy(base, dirs, len);
            base[len] = '\0';
            if (!isAbsolute(base)) noteProblem("the entry '%s' of XDG_DATA_DIRS is not an absolute path (ignored)", base);
            else weighPlace(base, "barrowdeep");
        }
        dirs += len;
        if (*dirs == ':') ++dirs;
    }

    char first[kPathMax], second[kPathMax];
    installedFolders(first, second);
    const char* installed[2] = {first, second};
    for (const char* f : installed) {
        if (f[0] == '\0') continue;
        std::snprintf(out, kPathMax, "%s", f);
        if (isReadableFolder(out, "")) weighDataSet(out, "");
    }
    if (!haveBest) {
        dataNotices[0] = '\0';
        return 0;
    }
    std::snprintf(out, kPathMax, "%s", best.folder);
    return 1;
}

#else  // Windows

// base without its trailing separators, then "\\Barrowdeep\\"; 0 when it would be longer than a
// folder of ours may be.
int windowsDataFolderOf(char* out, const char* base) {
    size_t lb = std::strlen(base);
    while (lb > 0 && (base[lb - 1] == '\\' || base[lb - 1] == '/')) --lb;
    static const char kSuffix[] = "\\Barrowdeep\\";
    if (lb + sizeof kSuffix - 1 > kFolderMax) return 0;
    std::memcpy(out, base, lb);
    std::memcpy(out + lb, kSuffix, sizeof kSuffix);
    return 1;
}

int findDataFolder(char* out) {
    dataProblem[0] = '\0';
    char root[kPathMax];
    const bool given = rootOption[0] != '\0';
    if (given) std::snprintf(root, sizeof root, "%s", rootOption);
    else if (!findWindowsDataRoot(root, sizeof root)) {
        noteProblem("no folder for the game's data: not in the registry, beside barrowdeep.exe or in the user's application data");
        return 0;
    }
    if (windowsDataFolderOf(out, root)) return 1;
    noteProblem("%s is longer than the game accepts", given ? "the folder given with --root" : root);
    return 0;
}

#endif

// Makes every missing folder of `folder` (ending in '/'); 0 and the reason when one cannot be.
int makeFolders(const char* folder, char* why, size_t whyRoom) {
    char path[kPathMax];
    std::snprintf(path, sizeof path, "%s", folder);
    for (char* p = path + 1; *p != '\0'; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (pathKind(path) != PathKind::Folder && makeOneFolder(path) != 0 && errno != EEXIST) {
            std::snprintf(why, whyRoom, "cannot create %s (%s)", path, std::strerror(errno));
            return 0;
        }
        *p = '/';
    }
    path[std::strlen(path) - 1] = '\0';
    if (pathKind(path) != PathKind::Folder) {
        std::snprintf(why, whyRoom, "%s is not a folder the game can use", path);
        return 0;
    }
    return 1;
}

}  // namespace

void setDataRootOption(const char* dir) {
    rootOption[0] = '\0';
    if (dir != nullptr && std::strlen(dir) < sizeof rootOption) std::strcpy(rootOption, dir);
}

void getDataFolder(char* buf) {
    if (dataFolderCache[0] != '\0') {
        std::strcpy(buf, dataFolderCache);
        return;
    }
    char found[kPathMax];
    if (!findDataFolder(found)) {
        buf[0] = '\0';
        return;
    }
    dataProblem[0] = '\0';
    std::strcpy(dataFolderCache, found);
    std::strcpy(buf, dataFolderCache);
    // What was passed over on the way, one line each, once a run.
    for (const char* line = dataNotices; *line != '\0';) {
        const char* eol = std::strchr(line, '\n');
        if (eol == nullptr) break;
        std::fprintf(stderr, "barrowdeep: %.*s\n", static_cast<int>(eol - line), line);
        line = eol + 1;
    }
}

const char* dataFolderProblem() { return dataProblem; }

const char* dataFolderNotices() { return dataNotices; }

int dataFilePath(char* buf, const char* name) {
    char folder[kPathMax];
    getDataFolder(folder);
    size_t lf = std::strlen(folder), ln = std::strlen(name);
    if (lf + ln + 1 > static_cast<size_t>(kPathMax)) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, folder, lf);
    std::memcpy(buf + lf, name, ln + 1);
    return 1;
}

void getUserFolder(char* buf) {
    buf[0] = '\0';
    if (userFolderCache[0] != '\0') {
        std::strcpy(buf, userFolderCache);
        return;
    }
    if (userFolderTried) return;  // said once already
    userFolderTried = 1;
#if defined(_WIN32)
    char data[kPathMax];
    getDataFolder(data);
    if (data[0] != '\0' && findWindowsUserFolder(data, userFolderCache, kFolderMax)) {
        std::strcpy(buf, userFolderCache);
        return;
    }
    std::snprintf(userProblem, sizeof userProblem,
                  "no folder to keep your progress in: neither the data folder nor the user's application data can be written");
#else
    char base[kPathMax], folder[kPathMax], why[kPathMax + 128];
    if (!dataHome(base, why, sizeof why)) {
        std::snprintf(userProblem, sizeof userProblem, "no folder to keep your progress in: %s", why);
    } else if (!folderOf(folder, base, "barrowdeep")) {
        std::snprintf(userProblem, sizeof userProblem, "no folder to keep your progress in: %s/barrowdeep is too long",
                      base);
    } else if (!makeFolders(folder, why, sizeof why)) {
        std::snprintf(userProblem, sizeof userProblem, "no folder to keep your progress in: %s", why);
    } else {
        std::strcpy(userFolderCache, folder);
        std::strcpy(buf, userFolderCache);
        return;
    }
#endif
    std::fprintf(stderr, "barrowdeep: %s; the game plays on without saving\n", userProblem);
}

const char* userFolderProblem() { return userProblem; }

void getEarlierDataFolder(char* buf) {
#if defined(_WIN32)
    buf[0] = '\0';  // the Windows game has always kept progress where it keeps it now
#else
    char base[kPathMax], why[512];
    if (!dataHome(base, why, sizeof why) || !folderOf(buf, base, "Barrowdeep")) buf[0] = '\0';
#endif
}

const char* playerFilesSubfolder() { return playerSubfolder; }

int setPlayerFilesSubfolder(const char* subfolder) {
    if (subfolder == nullptr || subfolder[0] == '\0') {
        playerSubfolder[0] = '\0';
        return 1;
    }
    const size_t n = std::strlen(subfolder);
    if (n + 1 > sizeof playerSubfolder / 2 || subfolder[0] == '/' || subfolder[n - 1] != '/') return 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = subfolder[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-')) return 0;
        if (c == '/' && i > 0 && subfolder[i - 1] == '/') return 0;
    }
    std::memcpy(playerSubfolder, subfolder, n + 1);
    return 1;
}

int userFilePath(char* buf, const char* name) {
    char folder[kPathMax];
    getUserFolder(folder);
    // A set of the player's own keeps its files in its own folder within ours.
    char within[kPathMax];
    const int ln = std::snprintf(within, sizeof within, "%s%s", playerSubfolder, name);
    const size_t lf = std::strlen(folder);
    if (lf == 0 || ln < 0 || lf + static_cast<size_t>(ln) + 1 > static_cast<size_t>(kPathMax)) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, folder, lf);
    std::memcpy(buf + lf, within, static_cast<size_t>(ln) + 1);
    // A folder within ours ("replays/", "sets/.../") is made on the way.
    const char* slash = std::strrchr(within, '/');
    if (slash != nullptr) {
        char why[kPathMax + 128];
        buf[lf + static_cast<size_t>(slash - within) + 1] = '\0';
        int made = makeFolders(buf, why, sizeof why);
        std::memcpy(buf + lf, within, static_cast<size_t>(ln) + 1);
        if (!made) {
            buf[0] = '\0';
            return 0;
        }
    }
    return 1;
}

}  // namespace bd
