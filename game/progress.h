// The progress file "LevelInfo.dat": the highest level reached, 0..51 (51: every level done).
//
// 128 bytes, 32 little-endian words. Word i (0..15) carries bit i of the level in its carrier
// bit; every other bit of words 0..30 is random (carrier bit 0 in words 16..30). Word 31 is the
// 32-bit sum of words 0..30 times the multiplier. A file that does not add up counts as absent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

inline constexpr int kProgressWords = 32;
inline constexpr int kProgressBytes = kProgressWords * 4;
inline constexpr uint32_t kProgressCarrierBit = 1u << 9;
inline constexpr uint32_t kProgressMultiplier = 0x9E3779B1u;

// The pseudo-random source of the progress file's filler: values 0..32767.
void seedRandom(uint32_t seed);
int32_t nextRandom();

// Beside "LevelInfo.dat" a save keeps two more files: "LevelInfo.dat.bak", the progress the
// save replaced (the loader falls back to it when the file itself is damaged or gone), and
// "LevelInfo.dat.damaged", a file that did not add up when a save came to replace it (kept for
// whoever wants to look at it, never read by the game).
inline constexpr char kProgressBackupSuffix[] = ".bak";
inline constexpr char kProgressDamagedSuffix[] = ".damaged";
inline constexpr char kProgressNewSuffix[] = ".new";  // a save in progress

// Writes the level to "LevelInfo.dat" in the per-user folder (world/datafolder.h): the new file
// is written beside the old one, flushed to the disk, and renamed over it (the folder is flushed
// too), so a write that dies midway leaves the old progress. 1 on success; 0 when the file
// cannot be written, with the reason in one line in `why` (room bytes; may be nullptr).
int saveProgress(int32_t level, char* why = nullptr, size_t room = 0);
// The stored level, or 0 when there is no acceptable file (nor backup). Removes what a save
// that was killed midway left behind. The first time the per-user folder has no progress file,
// one left in a data folder the player can write to is carried over first. Without a per-user
// folder the data folder's file is read, so the player keeps his level.
int32_t loadProgress();

// When `userPath` does not exist: the progress file with the highest level among the data
// folder in use and the earlier default data folder (those the player can write to) is copied
// to it, unchanged. The old file is left alone. 1 when a file was carried over.
int carryOverProgress(const char* userPath);

// The same with an explicit path (tools and tests).
int saveProgressTo(const char* path, int32_t level, char* why = nullptr, size_t room = 0);
int32_t loadProgressFrom(const char* path);

// The 128 bytes of a file holding the level (filler from the random source), and the level a
// file's bytes hold (0 when they do not add up, or when there are fewer than 128).
void encodeProgress(int32_t level, uint8_t out[kProgressBytes]);
int32_t decodeProgress(const uint8_t* bytes, int32_t size);
// 1 when the bytes are an acceptable record (its level into `level`), else 0.
int progressAcceptable(const uint8_t* bytes, int32_t size, int32_t& level);

}  // namespace bd
