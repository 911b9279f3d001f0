#include "world/level.h"

#include <cstdio>
#include <cstring>

#include "world/datafolder.h"
#include "world/file_io.h"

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

int loadLevelBytes(LevelTable& table, const uint8_t* data, size_t size) {
    Cursor in{data, size, 0};
    int32_t count = 0;
    if (!in.readInt32(count) || count != kLevelCount) return 0;
    for (int n = 0; n < kLevelCount; ++n) {
        LevelRecord& rec = table.levels[n];
        // A file that ends early keeps whatever the table held before.
        in.readInt32(rec.width);
        in.readInt32(rec.height);
        if (rec.width < 0 || rec.width > kMapMaxWidth || rec.height < 0 || rec.height > kMapMaxHeight)
            return 0;
        size_t start = in.pos;
        for (int x = 0; x < rec.width; ++x) in.read(rec.cells + x * rec.height * 3, rec.height * 3);
        // A code outside the object table would index every per-type table out of range.
        size_t end = in.pos < size ? in.pos : size;
        for (size_t i = start; i < end; ++i)
            if (!isObjectCode(static_cast<int8_t>(data[i]))) return 0;
    }
    return 1;
}

int loadLevelFileFrom(LevelTable& table, const char* path) {
    FILE* f = openFile(path, "rb");
    if (f == nullptr) return 0;
    // The largest useful file is 4 + 51 * (8 + 702) bytes; anything after it is never read.
    static constexpr size_t kMaxUseful = 4 + kLevelCount * (8 + kMapBytes);
    uint8_t buffer[kMaxUseful];
    size_t got = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    return loadLevelBytes(table, buffer, got);
}

int loadLevelFile(LevelTable& table) {
    char path[kPathMax];
    if (!dataFilePath(path, "MapData.dat")) return 0;
    return loadLevelFileFrom(table, path);
}

}  // namespace bd
