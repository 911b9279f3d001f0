// The run that the shared desktop code keeps for the front ends (platform/desktop/desktop_game.h
// is what they see of it), as that code itself and its tests see it: the game and its data, the
// screens, this run's settings, and the steps the entry points are made of.
#pragma once

#include <memory>

#include "game/game.h"
#include "game/hints.h"
#include "game/level_set.h"
#include "game/level_text.h"
#include "game/screens.h"
#include "game/settings.h"
#include "platform/desktop/folder_watch.h"
#include "platform/desktop/options.h"
#include "world/datafolder.h"

namespace bd::shell {

// Too large for the stack, and alive for the whole run.
struct DesktopRun {
    Game game;
    GameData data;
    Screens screens;
    LevelTexts levelTexts;
    LevelSet levelSet;              // --levels DIR: the player's own set
    FolderWatch levelFolder;        // --watch-files: its folder, for the live reload
    SettingsRun settingsRun;
    char settingsPath[kPathMax];
    void (*say)(const char* line);  // a line for the player that does not stop the game
    GameHints* hints;
    int32_t page;                   // the page's run: its own words for the player
    int32_t languageSet;            // the settings' language has been put into effect
};

// The one run of the program.
DesktopRun& desktopRun();

// The settings' volume (or silence) into the mixer.
void applySound();

// The player changed a setting (on the settings screen, with M, the full-screen key, the page's
// fit button): into effect, and into the file unless only the command line's values differ.
void settingsChanged(void*);

// The game plays run.levelSet, as filled (with at least one level that loads), instead of its
// own levels: its player files in a folder of their own. 1, or 0 when that folder cannot be had.
int playLevelSet();

// --watch LEVEL SCRIPT: the game opens on that level and plays the script by itself. 1, or 0
// with one line of reason in `error`.
int watchFromCommandLine(const Options& o, char* error, int room);

}  // namespace bd::shell
