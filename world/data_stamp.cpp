/*
 * Reads, writes and compares the stamp that lists a data set's files, and checks a folder against
 * it. checkDataSet drives the rest: parseDataStamp takes the stamp apart line by line, then
 * digestDataFile runs over the listed files and the sizes and digests are compared. Without a
 * stamp it loads the levels and probes the required files instead. Failures reach the caller's
 * buffer as words that continue a sentence. The stamp and level buffers in checkDataSet are
 * static, so two checks must not run at once.
 */
#include "world/data_stamp.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "world/data_file.h"
#include "world/level.h"

namespace bd {

namespace {

// The files a data set cannot do without, stamped or not.
const char* const kRequired[] = {"MapData.dat", "GrDataC.dat"};

void say(char* why, size_t room, const char* format, ...) __attribute__((format(printf, 3, 4)));
void say(char* why, size_t room, const char* format, ...) {
    // A caller that wants no reason may pass null or a room of 0.
    if (why == nullptr || room == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, room, format, args);
    va_end(args);
}

// A plain file name: letters, digits, '.', '-', '_', not starting with '.'.
bool plainName(const char* s, size_t len) {
    // The limit counts the terminator, so a name has at most 39 bytes. Without '/' or a leading
    // '.', it cannot lead to another folder as ".." would.
    if (len == 0 || len >= static_cast<size_t>(kStampNameMax) || s[0] == '.') return false;
    for (size_t i = 0; i < len; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

// Unsigned decimal of at most `digits` digits; advances p. 0 when there is none.
int readDecimal(const char*& p, const char* end, int digits, uint64_t& out) {
    out = 0;
    int n = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Counting digits bounds the value before it is built: with the limits of 6, 9 and 12 used
        // here, out cannot overflow 64 bits. Leading zeros count as digits too.
        if (++n > digits) return 0;
        out = out * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
    }
    return n > 0;
}

// Takes exactly 16 lower-case digits, the form formatDataStamp writes. A longer run leaves p short
// of the line's end, which the caller refuses.
int readHex16(const char*& p, const char* end, uint64_t& out) {
    out = 0;
    for (int i = 0; i < 16; ++i) {
        if (p >= end) return 0;
        char c = *p++;
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) return 0;
        out = (out << 4) | static_cast<uint64_t>(v);
    }
    return 1;
}

int versionFrom(const char*& p, const char* end, uint32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (int i = 0; i < 3; ++i) {
        uint64_t v = 0;
        if (!readDecimal(p, end, 6, v)) return 0;
        out[i] = static_cast<uint32_t>(v);
        if (p < end && *p == '.' && i < 2) {
            ++p;
            continue;
        }
        return 1;
    }
    return 1;
}

bool startsWith(const char* p, const char* end, const char* word) {
    size_t n = std::strlen(word);
    // The length is tested first, so memcmp does not read past the line.
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

}  // namespace

uint64_t digestBytes(uint64_t digest, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // Xor first, then multiply: that order makes it FNV-1a. The unsigned product wraps modulo
        // 2^64.
        digest ^= data[i];
        digest *= 0x100000001b3ull;
    }
    return digest;
}

int parseStampVersion(const char* text, uint32_t out[3]) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    return versionFrom(p, end, out) && p == end;
}

int parseDataStamp(const uint8_t* data, size_t size, DataStamp& out, char* why, size_t room) {
    // This also sets fileCount to 0, where the list starts. On failure out may be left partly
    // filled.
    std::memset(&out, 0, sizeof out);
    if (size > kStampMax) {
        say(why, room, "is longer than %d bytes", static_cast<int>(kStampMax));
        return 0;
    }
    const char* p = reinterpret_cast<const char*>(data);
    const char* const end = p + size;
    int line = 0;
    bool haveVersion = false, haveBuilt = false;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        // Even the last line needs its newline, so a stamp cut off in mid-line is noticed.
        if (eol == nullptr) {
            say(why, room, "ends in the middle of line %d", line + 1);
            return 0;
        }
        ++line;
        const char* q = p;
        bool ok = false;
        if (line == 1) {
            // 17 is the length of the whole header, so "barrowdeep-data 12" or a line ending in a
            // carriage return is refused.
            ok = startsWith(q, eol, "barrowdeep-data 1") && q + 17 == eol;
            if (!ok) {
                say(why, room, "does not start with 'barrowdeep-data 1'");
                return 0;
            }
        } else if (startsWith(q, eol, "version ") && !haveVersion) {
            // A second version line fails the haveVersion test, matches no other branch and is
            // refused as a line not understood; "built" works the same way.
            q += 8;
            ok = versionFrom(q, eol, out.version) && q == eol;
            haveVersion = ok;
        } else if (startsWith(q, eol, "built ") && !haveBuilt) {
            q += 6;
            uint64_t t = 0;
            ok = readDecimal(q, eol, 12, t) && q == eol;
            out.built = static_cast<int64_t>(t);
            haveBuilt = ok;
        } else if (startsWith(q, eol, "file ")) {
            q += 5;
            const char* name = q;
            while (q < eol && *q != ' ') ++q;
            size_t len = static_cast<size_t>(q - name);
            uint64_t fileSize = 0, digest = 0;
            if (out.fileCount >= kStampFilesMax) {
                say(why, room, "lists more than %d files", kStampFilesMax);
                return 0;
            }
            // The && chain moves q along the line, so its order matters: in "file GrDataC.dat
            // 137974 5f0d3c1a9e2b4477" it passes the name, a space, the size, a space and the
            // digest, and must then stand at eol. Nine digits can exceed kStampFileSizeMax, hence
            // the extra comparison.
            ok = plainName(name, len) && q < eol && *q++ == ' ' && readDecimal(q, eol, 9, fileSize) &&
                 fileSize <= kStampFileSizeMax && q < eol && *q++ == ' ' && readHex16(q, eol, digest) && q == eol;
            if (ok) {
                for (int i = 0; i < out.fileCount; ++i) {
                    if (std::strlen(out.files[i].name) == len && std::memcmp(out.files[i].name, name, len) == 0) {
                        say(why, room, "lists %.*s twice", static_cast<int>(len), name);
                        return 0;
                    }
                }
                StampedFile& f = out.files[out.fileCount++];
                std::memcpy(f.name, name, len);
                f.name[len] = '\0';
                f.size = fileSize;
                f.digest = digest;
            }
        }
        if (!ok) {
            say(why, room, "has a line %d it does not understand", line);
            return 0;
        }
        p = eol + 1;
    }
    // File lines are not required here; checkDataSet is what insists on the needed names.
    if (line == 0 || !haveVersion || !haveBuilt) {
        say(why, room, "%s", line == 0 ? "is empty" : "says no version or no build time");
        return 0;
    }
    return 1;
}

size_t formatDataStamp(const DataStamp& stamp, char* buf, size_t room) {
    size_t len = 0;
    auto put = [&](const char* format, auto... args) {
        if (len >= room) return;
        int n = std::snprintf(buf + len, room - len, format, args...);
        // snprintf returns the length the text needed, not what fitted, so a cut piece pushes len
        // to room or beyond. Later pieces are then skipped and the function returns 0.
        len = n < 0 ? room : len + static_cast<size_t>(n);
    };
    put("barrowdeep-data 1\nversion %u.%u.%u\nbuilt %" PRId64 "\n", stamp.version[0], stamp.version[1], stamp.version[2],
        stamp.built);
    for (int i = 0; i < stamp.fileCount; ++i)
        put("file %s %" PRIu64 " %016" PRIx64 "\n", stamp.files[i].name, stamp.files[i].size, stamp.files[i].digest);
    return len < room ? len : 0;
}

int compareDataStamps(const DataStamp& a, const DataStamp& b) {
    // Parts are compared as numbers, so 0.10 is newer than 0.9; the build time counts only between
    // equal versions.
    for (int i = 0; i < 3; ++i)
        if (a.version[i] != b.version[i]) return a.version[i] < b.version[i] ? -1 : 1;
    if (a.built != b.built) return a.built < b.built ? -1 : 1;
    return 0;
}

void describeDataStamp(const DataStamp& stamp, char* buf, size_t room) {
    // Three numbers of up to ten digits, two dots and the terminator take 33 bytes.
    char version[40];
    if (stamp.version[2] != 0) std::snprintf(version, sizeof version, "%u.%u.%u", stamp.version[0], stamp.version[1], stamp.version[2]);
    else std::snprintf(version, sizeof version, "%u.%u", stamp.version[0], stamp.version[1]);
    // The date is worked out in UTC, so it does not depend on the machine's time zone.
    std::time_t t = static_cast<std::time_t>(stamp.built);
    std::tm tm {};
#if defined(_WIN32)
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    std::snprintf(buf, room, "%s of %04d-%02d-%02d", version, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int digestDataFile(const char* path, uint64_t limit, uint64_t& size, uint64_t& digest, char* why, size_t room) {
    FileProblem problem = FileProblem::None;
    std::FILE* f = openDataFile(path, &problem);
    if (f == nullptr) {
        say(why, room, "%s", fileProblemText(problem));
        return 0;
    }
    uint8_t chunk[16384];
    size = 0;
    digest = kDigestStart;
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        size += n;
        // The piece that crosses the limit is counted but not digested, and the result is still 1,
        // so the caller must compare size to notice.
        if (size > limit) break;
        digest = digestBytes(digest, chunk, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and needs the
    // stream still open.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        say(why, room, "cannot be read");
        return 0;
    }
    return 1;
}

DataSetState checkDataSet(const char* folder, DataStamp& stamp, char* why, size_t room) {
    if (why != nullptr && room > 0) why[0] = '\0';
    char path[1200];
    char problem[160];
    std::snprintf(path, sizeof path, "%s%s", folder, kDataStampName);
    FileProblem stampProblem = FileProblem::None;
    std::FILE* f = openDataFile(path, &stampProblem);
    // Only a missing stamp leads to the check without one; a stamp that is there but cannot be
    // opened means Damaged.
    if (f == nullptr && stampProblem != FileProblem::Missing) {
        say(why, room, "holds a %s that %s", kDataStampName, fileProblemText(stampProblem));
        return DataSetState::Damaged;
    }
    if (f != nullptr) {
        // One byte more than allowed, so an overlong stamp reaches parseDataStamp with size 8193
        // and is refused instead of being cut to fit.
        static uint8_t bytes[kStampMax + 1];
        size_t n = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        if (!parseDataStamp(bytes, n, stamp, problem, sizeof problem)) {
            say(why, room, "holds a damaged %s (it %s)", kDataStampName, problem);
            return DataSetState::Damaged;
        }
        // The parser accepts a stamp that lists no files; this loop keeps such a set from passing
        // as Complete.
        for (const char* name : kRequired) {
            bool listed = false;
            for (int i = 0; i < stamp.fileCount; ++i) listed = listed || std::strcmp(stamp.files[i].name, name) == 0;
            if (!listed) {
                say(why, room, "holds a %s that does not list %s", kDataStampName, name);
                return DataSetState::Damaged;
            }
        }
        for (int i = 0; i < stamp.fileCount; ++i) {
            const StampedFile& e = stamp.files[i];
            std::snprintf(path, sizeof path, "%s%s", folder, e.name);
            uint64_t size = 0, digest = 0;
            // The listed size is the limit, so reading a file that has grown stops early and the
            // size comparison below fails.
            if (!digestDataFile(path, e.size, size, digest, problem, sizeof problem)) {
                say(why, room, "is incomplete: %s %s", e.name, problem);
                return DataSetState::Damaged;
            }
            if (size != e.size || digest != e.digest) {
                say(why, room, "is damaged: %s is not the file its %s lists", e.name, kDataStampName);
                return DataSetState::Damaged;
            }
        }
        return DataSetState::Complete;
    }
    // No stamp: a copy made before there were stamps, or no data set at all.
    std::snprintf(path, sizeof path, "%sMapData.dat", folder);
    FileProblem levels = probeDataFile(path);
    if (levels == FileProblem::Missing) {
        say(why, room, "holds no MapData.dat");
        return DataSetState::Absent;
    }
    static LevelTable table;
    // The table is not used afterwards; that it loads is the test.
    if (!loadLevelFileFrom(table, path, problem, sizeof problem)) {
        say(why, room, "is damaged: its level file %s", problem);
        return DataSetState::Damaged;
    }
    for (const char* name : kRequired) {
        std::snprintf(path, sizeof path, "%s%s", folder, name);
        FileProblem p = probeDataFile(path);
        if (p != FileProblem::None) {
            say(why, room, "is incomplete: %s %s", name, fileProblemText(p));
            return DataSetState::Damaged;
        }
    }
    return DataSetState::Unstamped;
}

}  // namespace bd
