// The player's files about levels, in the per-user folder beside the progress record:
// "resume.txt" (the level left in the middle, with its history) and the replays,
// "replays/NN-best.txt" and "replays/NN-latest.txt". Every write goes through the safe writer,
// every read through the safe reader (world/safe_file.h). A damaged file never stops the game:
// it is ignored with one line on stderr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "session/records.h"

namespace bd {

// Writes the text to the per-user file `name` (which may lie in a subfolder, made as needed).
// 1 on success, else 0 with a one-line reason; the old file is then as it was.
int writePlayerFile(const char* name, const std::string& text, std::string& error);
// Reads at most `limit` bytes of it. 0 with a reason when it is missing (then `missing`, when
// given, is 1), is no regular file (a folder, a FIFO...), cannot be read or is larger.
int readPlayerFile(const char* name, size_t limit, std::string& text, std::string& error, int* missing = nullptr);
void removePlayerFile(const char* name);

// Reads "resume.txt" at start-up; one for another level set, or damaged, is set aside with a
// notice on stderr and the game starts as if there were none.
void loadResume(GameData& data);
// Writes "resume.txt" for the level in play (nothing while no level is in play).
void saveResume(const Game& game, GameData& data);
// While a level is played: brings "resume.txt" up to date every few seconds of play.
void saveResumeNowAndThen(const Game& game, GameData& data);
// What the game does about the resume file when it ends: the level in play is saved; after the
// last level there is nothing to come back to; before any level was played, the file stays.
void saveResumeAtQuit(const Game& game, GameData& data);

// Whether the game will come back to this level as it was left (the resume file is for it).
int hasSavedResume(const GameData& data, int32_t level);

// After a frame in which the hero reached the exit: the line of play that got him there goes to
// "replays/NN-latest.txt", and to "replays/NN-best.txt" when it beats the best so far.
void saveReplays(const Game& game, GameData& data);

// The player's best replay of a level: 1 with its result (the attempt's time in frames and its
// moves, as the player counts them; for a file that does not say, its frames and keys) and its
// script, 0 when there is none (or it is damaged, or made for another level set).
int bestReplay(const GameData& data, int32_t level, int64_t& frames, int64_t& keys, std::vector<ScriptRun>* moves);

// "replays/NN-best.txt" and "replays/NN-latest.txt".
std::string replayName(int32_t level, bool best);

}  // namespace bd
