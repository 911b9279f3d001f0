// The player's settings, kept in "settings.txt" in the per-user folder: sound volume and mute,
// the keys of every action (two each), how the picture fills the window, and full screen.
//
//   # Barrowdeep settings
//   volume 8            0 (silent) to 10 (full)
//   mute off            on or off
//   scaling whole       whole (whole multiples of the picture) or fit (fills the window, same shape)
//   fullscreen off      on or off
//   finishable-light off  on or off: a small light in the corner says after every move whether
//                       the level can still be finished
//   reduced-motion off  on or off: the screens' notes and lines come and go without fading (the
//                       game's own animation stays)
//   language auto       auto (as the system asks), en (English) or a catalog's code (de, fr)
//   text-size normal    normal or large (the screens' text half as large again)
//   key walk-up Up W    an action and one or two key names, or "none"
//
// The file is the player's to edit and may be damaged: a line that is not one of these makes the
// whole file count as absent (one line says why, the defaults apply); a number out of range is
// held to its range; a key that cannot be bound (Escape always goes back) or is bound twice is
// refused and the action keeps its default.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bd {

// What the player's keys do. The walking keys point the way the player sees on the screen.
enum Action : int32_t {
    ActWalkLeft, ActWalkUp, ActWalkRight, ActWalkDown,
    ActGoOn, ActRestart, ActPrevLevel, ActNextLevel,
    ActUndo, ActRedo, ActLevelList, ActHelp, ActPause, ActInfo, ActMute, ActWholeMap, ActHint, ActSettings,
    ActWatch,
    kActionCount
};

enum Scaling : int32_t { ScaleWhole = 0, ScaleFit = 1 };
enum TextSize : int32_t { TextNormal = 0, TextLarge = 1 };

inline constexpr int32_t kVolumeMax = 10;
inline constexpr size_t kSettingsFileMax = 8 * 1024;

// Keys are named by their virtual-key codes (the codes of the Windows keyboard: 'A' is 65, F1
// 112, the arrows 37 to 40); 0 is no key.
struct Settings {
    int32_t volume;
    int32_t mute;
    int32_t scaling;
    int32_t fullscreen;
    int32_t finishableLight;
    int32_t reducedMotion;
    char language[8];  // "" as the system asks, "en" English, or a catalog's code ("de")
    int32_t textSize;  // TextNormal or TextLarge
    uint8_t keys[kActionCount][2];
};

// Escape: never bound to an action, it always goes back (and in play pauses, where the game can
// be left); Ctrl+Q and closing the window always quit. No key setting can take these away.
inline constexpr int32_t kVkEscape = 27;

void defaultSettings(Settings& s);

// The file's name in the settings file ("walk-up"), and the words the screens show ("Walk up", in
// the player's language).
const char* actionName(int32_t action);
const char* actionLabel(int32_t action);

// A key's name ("A", "F1", "Left", "Page Up" is "PageUp"); nullptr for a code without one.
const char* keyName(int32_t vk);
// A key as the screens show it, in the player's language: as keyName, but the key that gives '?'
// is shown as "?".
const char* keyLabel(int32_t vk);
// The code of a key's name (case does not matter); 0 when there is no such key.
int32_t keyByName(const char* name, size_t length);

// The action a key stands for under these settings, or -1.
int32_t actionForKey(const Settings& s, int32_t vk);

// Binds key slot `slot` (0 or 1) of an action to vk; a key already bound elsewhere is taken from
// there. Escape and keys without a name are refused (0).
int bindKey(Settings& s, int32_t action, int32_t slot, int32_t vk);

// Reads a settings file's bytes. 1 when it was accepted (a value held to its range, a key
// refused: `notice` says the first such thing in one line, else it is empty); 0 when the text is
// refused as a whole: out holds the defaults and `notice` the reason ("line N: ...").
int parseSettings(const char* bytes, size_t size, Settings& out, char* notice, size_t noticeSize);

// The file's text for these settings; returns its length (0 when `room` is too small).
size_t formatSettings(const Settings& s, char* out, size_t room);

// The file in the per-user folder. Load: 1 when a file was read and accepted; 0 (defaults in
// `out`) when there is none (notice empty) or it was refused (notice says why).
int loadSettingsFrom(const char* path, Settings& out, char* notice, size_t noticeSize);
// Written through the safe writer (world/safe_file.h). 1 on success; 0 with the reason in `why`
// ("the disk is full"; room bytes, may be nullptr).
int saveSettingsTo(const char* path, const Settings& s, char* why = nullptr, size_t room = 0);

// The settings of one run: the file's, those in effect (the file's with the command line's
// values over them, for this run only), and which values the command line gave.
enum SettingField : uint32_t { FieldVolume = 1, FieldMute = 2, FieldScaling = 4, FieldFullscreen = 8 };
struct SettingsRun {
    Settings file;
    Settings live;
    Settings seen;        // `live` as takeSettingsChange last saw it
    uint32_t overridden;  // SettingField bits
};

// Starts a run from the file's settings and the command line's (given in `live`, with their
// fields in `overridden`).
void startSettingsRun(SettingsRun& run, const Settings& file, const Settings& commandLine, uint32_t overridden);

// After the player changed `live` in the game: a value he changed is his from now on (no longer
// the command line's) and goes into `file`, with the keys. 1 when `file` changed (to be saved).
int takeSettingsChange(SettingsRun& run);

}  // namespace bd
