// The game's fourteen sound effects by number: what the rules ask for and the slots of the
// sound bank. The rules only name a sound; playing it is the audio layer's business.
#pragma once

#include <cstdint>

namespace bd {

inline constexpr int kSoundSlots = 15;  // ids 0..14; id 0 is silence and never loaded

// Sound ids: the slot numbers of the bank.
enum SoundId : int32_t {
    SoundSilence = 0,
    SoundExplose = 1,   // an explosion starts
    SoundDoorEnd = 2,   // the exit doors open
    SoundEnflam = 3,    // something catches fire
    SoundBallBox = 4,   // a ball drops into a box
    SoundInFire = 5,    // fire takes hold; the hero escapes from heat
    SoundSerrure = 6,   // a key turns in a lock
    SoundSwitch = 7,    // the switch is thrown
    SoundWater = 8,     // the hero is under water
    SoundGrille = 9,    // a gate opens
    SoundGrilleC = 10,  // a gate closes
    SoundVitrail = 11,  // stained glass breaks
    SoundBipKbd = 12,   // loaded, never played
    SoundTelep = 13,    // something is taken away on the exit
    SoundSword = 14,    // loaded, never played
};

}  // namespace bd
