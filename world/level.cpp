#include "world/level.h"

#include <cstdio>
#include <cstring>

#include "world/data_file.h"
#include "world/datafolder.h"

namespace bd {

namespace {

// A bounded reader over the file's bytes. Reads past the end leave the destination as it was,
// as a short file read does.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t pos;

    // 1 when all n bytes were there; otherwise copies what there is and returns 0.
    int read(void* dst, size_t n) {
        size_t avail = pos < size ? size - pos : 0;
        size_t take = n < avail ? n : avail;
        if (take > 0) std::memcpy(dst, data + pos, take);
        pos += take;
        return take == n;
    }
    int readInt32(int32_t& v) {
        uint8_t b[4];
        if (!read(b, 4)) return 0;
        v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        return 1;
    }
};

}  // namespace

namespace {

template <class... Args>
int refuse(char* why, size_t room, const char* format, Args... args) {
    if (why != nullptr && room > 0) std::snprintf(why, room, format, args...);
    return 0;
}

}  // namespace

int loadLevelBytes(LevelTable& table, const uint8_t* data, size_t size, char* why, size_t room) {
    Cursor in{data, size, 0};
    int32_t count = 0;
    if (!in.readInt32(count)) return refuse(why, room, "is too short to hold its level count (%d bytes)", int(size));
    if (count != kLevelCount) return refuse(why, room, "holds %d levels, not %d", int(count), kLevelCount);
    for (int n = 0; n < kLevelCount; ++n) {
        LevelRecord& rec = table.levels[n];
        if (!in.readInt32(rec.width) || !in.readInt32(rec.height))
            return refuse(why, room, "ends before level %d (truncated)", n);
        if (rec.width < 0 || rec.width > kMapMaxWidth || rec.height < 0 || rec.height > kMapMaxHeight)
            return refuse(why, room, "has a level %d of %d x %d cells (at most %d x %d)", n, int(rec.width),
                          int(rec.height), kMapMaxWidth, kMapMaxHeight);
        size_t start = in.pos;
        for (int x = 0; x < rec.width; ++x)
            if (!in.read(rec.cells + x * rec.height * 3, static_cast<size_t>(rec.height) * 3))
                return refuse(why, room, "ends in the middle of level %d (truncated)", n);
        // A code outside the object table would index every per-type table out of range.
        for (size_t i = start; i < in.pos; ++i)
            if (!isObjectCode(static_cast<int8_t>(data[i])))
                return refuse(why, room, "has an unknown object code %d in level %d", int(data[i]), n);
    }
    return 1;
}

int loadLevelFileFrom(LevelTable& table, const char* path, char* why, size_t room) {
    FileProblem problem = FileProblem::None;
    FILE* f = openDataFile(path, &problem);
    if (f == nullptr) return refuse(why, room, "%s", fileProblemText(problem));
    // The largest useful file is 4 + 51 * (8 + 702) bytes; anything after it is never read.
    static constexpr size_t kMaxUseful = 4 + kLevelCount * (8 + kMapBytes);
    uint8_t buffer[kMaxUseful];
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return refuse(why, room, "%s", fileProblemText(FileProblem::Unreadable));
    return loadLevelBytes(table, buffer, got, why, room);
}

int loadLevelFile(LevelTable& table) {
    char path[kPathMax];
    if (!dataFilePath(path, "MapData.dat")) return 0;
    return loadLevelFileFrom(table, path);
}

}  // namespace bd
