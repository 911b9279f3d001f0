/*
 * Turns raw desktop keys and controller buttons into the codes the game acts on. A desktop key is
 * tried against fixed chords, then the player's settings, whose action codeForAction turns into a
 * code; controller buttons have fixed codes. The lookups keep no state: the caller owns the slot
 * that mapPress fills and mapRelease empties, with 0 meaning nothing held. Outside key capture,
 * keysTaken runs the same desktop lookup over the key table, so it follows changes made there.
 */
#include "game/input_map.h"

#include <cstring>

#include "game/controls.h"
#include "game/screens.h"
#include "game/window.h"

namespace bd {

namespace {

// The direction pad's buttons as the player sees them on the screen: on its side the pad is
// turned a quarter, so the pad's up points left. The window shows a reversed screen turned over,
// so the same button still points the way the arrow does.
constexpr int kSeenLeft = 38, kSeenUp = 39, kSeenRight = 40, kSeenDown = 37;

}  // namespace

int32_t codeForAction(int32_t action) {
    switch (action) {
        case ActWalkLeft: return kSeenLeft;
        case ActWalkUp: return kSeenUp;
        case ActWalkRight: return kSeenRight;
        case ActWalkDown: return kSeenDown;
        case ActGoOn: return kKeyLeavePicture;
        case ActRestart: return kKeyRestart;
        case ActPrevLevel: return kKeyPrevLevel;
        case ActNextLevel: return kKeyNextLevel;
        case ActUndo: return kKeyUndo;
        case ActRedo: return kKeyRedo;
        case ActLevelList: return kKeyLevelList;
        case ActHelp: return kKeyHelp;
        case ActPause: return kKeyPause;
        case ActInfo: return kKeyInfo;
        case ActMute: return kKeyMute;
        case ActWholeMap: return kKeyWholeMap;
        case ActHint: return kKeyHint;
        case ActSettings: return kKeySettings;
        case ActWatch: return kKeyWatch;
        default: return 0;
    }
}

int32_t codeForDesktopKey(const Settings& s, int32_t key, int32_t mods) {
    if (key == KeyEscape) return kKeyBack;
    // Escape is tested first, so Alt+Escape still goes back. Other Alt combinations stop before
    // the settings, so Alt+Enter cannot also trigger an action bound to Enter.
    if (mods & KeyAlt) return 0;
    if ((mods & KeyCtrl) && key == KeyA + ('Q' - 'A')) return kExitKey;
    if ((mods & KeyCtrl) && key == KeyA + ('Z' - 'A')) return (mods & KeyShift) ? kKeyRedo : kKeyUndo;
    if ((mods & KeyCtrl) && key == KeyA + ('Y' - 'A')) return kKeyRedo;
    // Modifiers are not passed on, so Ctrl with any other key acts like the bare key. An action
    // found here ends the lookup even if its code is 0.
    const int32_t action = actionForKey(s, key);
    if (action >= 0) return codeForAction(action);
    // The replay player's keys, where no setting gives the key another action.
    switch (key) {
        case Key0 + 1: case KeyPad0 + 1: return kKeyWatchSpeed1;
        case Key0 + 2: case KeyPad0 + 2: return kKeyWatchSpeed2;
        case Key0 + 4: case KeyPad0 + 4: return kKeyWatchSpeed4;
        case Key0 + 8: case KeyPad0 + 8: return kKeyWatchSpeed8;
        case KeyPeriod: case KeyPadPeriod: return kKeyWatchStep;
        case KeyDelete: return KeyDelete;
        default: return 0;
    }
}

int32_t codeForPadButton(int32_t button) {
    switch (button) {
        case PadLeft: return codeForAction(ActWalkLeft);
        case PadUp: return codeForAction(ActWalkUp);
        case PadRight: return codeForAction(ActWalkRight);
        case PadDown: return codeForAction(ActWalkDown);
        case PadA: return kKeyLeavePicture;
        case PadB: return kKeyRestart;
        case PadLeftShoulder: return kKeyPrevLevel;
        case PadRightShoulder: return kKeyNextLevel;
        case PadBack: return kExitKey;
        case PadStart: return kKeyLevelList;  // the world stands still there too
        case PadX: return kKeyUndo;
        case PadY: return kKeyRedo;
        case PadRightStick: return kKeyHint;
        default: return 0;
    }
}

int32_t mapPress(int16_t& held, int32_t code) {
    if (code == 0) return 0;
    // The first code stays until release: pressed as 38 and rebound to 40 while down, a key still
    // repeats and releases as 38. Codes must fit in 16 bits.
    if (held == 0) held = static_cast<int16_t>(code);
    return held;
}

int32_t mapRelease(int16_t& held) {
    const int32_t code = held;
    held = 0;
    return code;
}

bool isFullscreenKey(int32_t key, int32_t mods) {
    return key == KeyF11 || (key == KeyEnter && (mods & KeyAlt) != 0);
}

void keysTaken(const Settings& s, int capturing, uint8_t out[32]) {
    std::memset(out, 0, 32);
    for (int32_t key = 1; key < kKeyTableSize; ++key) {
        // The lookup is asked without modifiers, so Z, Y and Q are added by hand; otherwise their
        // Ctrl chords would be missing whenever the bare letters do nothing.
        const bool taken = capturing ? keyName(key) != nullptr || key == KeyEscape
                                     : codeForDesktopKey(s, key, 0) != 0 || key == KeyA + ('Z' - 'A') ||
                                           key == KeyA + ('Y' - 'A') || key == KeyA + ('Q' - 'A');
        // Key 65 sets bit 1 of byte 8. The 32 bytes cover keys 0 to 255, so kKeyTableSize must not
        // exceed 256.
        if (taken) out[key >> 3] = static_cast<uint8_t>(out[key >> 3] | 1u << (key & 7));
    }
}

}  // namespace bd
