// The desktop wave output's one setting.
#pragma once

namespace bd {

// With `muted` the output plays nothing and opens no device, but takes the same time for
// every block as real playing would. Call it before initAudio.
void sdlAudioSetMuted(bool muted);

// Without a device to play on the output does not fail: it says so in one line on stderr and
// plays muted. True once that has happened.
bool sdlAudioSilentFallback();

}  // namespace bd
