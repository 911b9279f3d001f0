// What the desktop games (Linux and Windows) keep beside the game and do around it alike: the
// player's settings for this run and their file, the sound volume, the player's screens with
// the levels' texts, and --watch.
#pragma once

#include "game/game.h"
#include "game/level_text.h"
#include "game/screens.h"
#include "game/settings.h"
#include "platform/desktop/options.h"
#include "world/datafolder.h"

namespace bd::shell {

struct DesktopRun {
    Screens screens;
    LevelTexts levelTexts;
    SettingsRun settingsRun;
    char settingsPath[kPathMax];
    void (*applyWindow)();             // the layer puts the settings' full screen and fit into effect
    void (*say)(const char* line);     // a line for the player that does not stop the game
};

// The settings file (its problems said, the defaults then) under the command line's values.
void loadSettings(DesktopRun& run, const Options& options);

// The settings' volume (or silence) into the mixer.
void applySound(const DesktopRun& run);

// The player changed a setting (on the settings screen, with M or the full-screen key): into
// effect, and into the file unless only the command line's values differ.
void settingsChanged(DesktopRun& run);

// The player's screens around the game, with the levels' titles and notes when they are there.
void openScreens(DesktopRun& run, GameData& data);

// --watch LEVEL SCRIPT: the game opens on that level and plays the script by itself. 0 with one
// line of reason in `error` when it cannot.
int watchFromCommandLine(Game& game, GameData& data, const Options& options, char* error, int room);

}  // namespace bd::shell
