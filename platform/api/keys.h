// The keys and buttons a front end hands over, in one table for every machine. A desktop key is
// named by the code the Windows keyboard gives it (a letter its capital, a digit its character,
// F1 112, the arrows 37 to 40): the settings file names keys by these codes too. A front end
// that finds a key outside this table sends nothing for it.
#pragma once

#include <cstdint>

namespace bd {

enum Key : int32_t {
    KeyNone = 0,
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,      // either Enter
    KeyPause = 19,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyInsert = 45,
    KeyDelete = 46,
    Key0 = 48,          // ... Key0 + 9: the digits of the main keyboard
    KeyA = 65,          // ... KeyA + 25: the letters, as the keyboard's layout gives them
    KeyPad0 = 96,       // ... KeyPad0 + 9: the digits of the number pad
    KeyPadPeriod = 110,
    KeyF1 = 112,        // ... KeyF1 + 11
    KeyF11 = 122,
    KeySemicolon = 186,
    KeyEquals = 187,
    KeyComma = 188,
    KeyMinus = 189,
    KeyPeriod = 190,
    KeySlash = 191,
    KeyBackquote = 192,
    KeyLeftBracket = 219,
    KeyBackslash = 220,
    KeyRightBracket = 221,
    KeyQuote = 222,
};
inline constexpr int kKeyTableSize = 256;

// Whether a code is one of the table's keys.
constexpr bool inKeyTable(int32_t key) {
    return key == KeyBackspace || key == KeyTab || key == KeyEnter || key == KeyPause || key == KeyEscape ||
           (key >= KeySpace && key <= KeyDown) || key == KeyInsert || key == KeyDelete ||
           (key >= Key0 && key <= Key0 + 9) || (key >= KeyA && key <= KeyA + 25) ||
           (key >= KeyPad0 && key <= KeyPad0 + 9) || key == KeyPadPeriod || (key >= KeyF1 && key <= KeyF1 + 11) ||
           (key >= KeySemicolon && key <= KeyBackquote) || (key >= KeyLeftBracket && key <= KeyQuote);
}

// Modifiers held with a key (PlatformEvent::mods), and KeyRepeat for the system's repeat of a
// held key.
enum KeyMods : int32_t { KeyShift = 1, KeyCtrl = 2, KeyAlt = 4, KeyRepeat = 8 };

// A game controller's buttons, by their place on a common pad; the left stick counts as the
// direction pad.
enum PadButton : int32_t {
    PadNone = 0,
    PadLeft, PadUp, PadRight, PadDown,
    PadA, PadB, PadX, PadY,
    PadLeftShoulder, PadRightShoulder,
    PadBack, PadStart,
    PadRightStick,      // pressed in
    kPadButtonCount
};

}  // namespace bd
