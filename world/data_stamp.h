// The data set's stamp, DataStamp.txt: which build made the game's data, and the size and
// digest of every file in it. It lets the folder search tell a complete data set from a damaged
// or partial one, and an old copy from a newer one, without loading the pictures or the sounds.
//
//   barrowdeep-data 1
//   version 0.1
//   built 1767225600            (seconds since 1970: the time of the commit it was built from)
//   file GrDataC.dat 137974 5f0d3c1a9e2b4477
//   ...
//
// One "file NAME SIZE DIGEST" line per file (digest: FNV-1a, 64 bits, 16 hex digits). The stamp
// is read strictly: any other line, a name that is not a plain file name, a duplicate, a number
// out of range or a file longer than kStampMax is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

inline constexpr char kDataStampName[] = "DataStamp.txt";
inline constexpr size_t kStampMax = 8192;          // bytes of the stamp file
inline constexpr int kStampFilesMax = 96;          // files one stamp may list
inline constexpr int kStampNameMax = 40;           // bytes of a listed name, with its terminator
inline constexpr uint64_t kStampFileSizeMax = 64u << 20;  // a listed file's size

struct StampedFile {
    char name[kStampNameMax];
    uint64_t size;
    uint64_t digest;
};

struct DataStamp {
    uint32_t version[3];  // major, minor, patch ("0.1" is 0, 1, 0)
    int64_t built;
    int fileCount;
    StampedFile files[kStampFilesMax];
};

// FNV-1a over bytes, continued from `digest` (start with kDigestStart).
inline constexpr uint64_t kDigestStart = 0xcbf29ce484222325ull;
uint64_t digestBytes(uint64_t digest, const uint8_t* data, size_t size);

// The size and digest of a file, read in bounded pieces; stops once more than `limit` bytes
// were read (size then tells so). 0 with the reason (words that finish "NAME ...") in why.
int digestDataFile(const char* path, uint64_t limit, uint64_t& size, uint64_t& digest, char* why, size_t room);

// Reads a stamp from bytes. 1 on success; 0 with the reason (words that finish "its
// DataStamp.txt ...") in why.
int parseDataStamp(const uint8_t* data, size_t size, DataStamp& out, char* why, size_t room);

// The stamp's text (the format above) into buf; the length, or 0 when it does not fit.
size_t formatDataStamp(const DataStamp& stamp, char* buf, size_t room);

// Reads a version "MAJOR[.MINOR[.PATCH]]" into out. 1 on success.
int parseStampVersion(const char* text, uint32_t out[3]);

// Negative when a is older than b, 0 when they are the same build, positive when newer: the
// version first, then the build time.
int compareDataStamps(const DataStamp& a, const DataStamp& b);

// "0.1 of 2026-12-24" for the messages.
void describeDataStamp(const DataStamp& stamp, char* buf, size_t room);

// What a data folder (ending in '/') holds, checked against its stamp.
enum class DataSetState : int {
    Complete,    // the stamp is there and every file it lists is there, unchanged
    Unstamped,   // no stamp (a copy made before stamps), but the levels load and the rest is there
    Absent,      // no levels and no stamp: not a data set at all
    Damaged,     // something is missing, changed or does not load; why says what
};

// Checks the data set in `folder`: with a stamp, every listed file (the levels, the pictures and
// the fourteen sounds must be among them) has its size and digest; without one, the levels load
// and the pictures and sounds are there. The stamp is filled for Complete. why (room bytes) says
// what is wrong, in words that follow the folder's name.
DataSetState checkDataSet(const char* folder, DataStamp& stamp, char* why, size_t room);

}  // namespace bd
