// Why the game could not start, in one line for the player.
#pragma once

namespace bd::shell {

// After initGame has failed: names what stopped it, the first of the data folder, a sound
// file, the audio device (with the hint to play muted), the level file or the graphics file,
// in the order the game loads them. `deviceError` is the audio layer's last reason,
// `folderHint` says how a missing data folder is put in place. Writes at most `room` bytes
// into `out`.
void explainStartFailure(const char* deviceError, const char* folderHint, char* out, int room);

}  // namespace bd::shell
