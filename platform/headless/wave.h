// The headless wave output: silent, and played only when a test or tool says so, so that block
// completions come in a known order on a known thread.
#pragma once

#include <cstdint>

namespace bd {

// Whether the next platformWaveOpen finds a device (it does unless told otherwise).
void headlessWaveSetAvailable(bool available);

int headlessWaveIsOpen();
int headlessWaveIsPlaying();   // open and started
int headlessWaveQueued();      // blocks written and not yet played
int32_t headlessWaveWrites();  // blocks written since the program started

// Plays up to `count` queued blocks in order, on the calling thread: each block's samples are
// recorded as played and its notice sent. Nothing is played while the output is stopped.
// Returns how many blocks were played. Safe to call from any one thread at a time.
int headlessWavePlayBlocks(int count);

// The samples played since the last clear, oldest first: copies up to `max` into `out` and
// returns how many are kept (the first 64 blocks' worth; later ones are not recorded).
int32_t headlessWavePlayed(int16_t* out, int32_t max);
void headlessWaveClearPlayed();

}  // namespace bd
