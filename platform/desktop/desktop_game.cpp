#include "platform/desktop/desktop_game.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/mixer.h"
#include "game/watch.h"
#include "session/records.h"
#include "session/script.h"

namespace bd::shell {

namespace {

void say(const DesktopRun& run, const char* line) {
    if (run.say != nullptr) run.say(line);
}

}  // namespace

void loadSettings(DesktopRun& run, const Options& options) {
    Settings file;
    char notice[160], line[kPathMax + 256];
    run.settingsPath[0] = '\0';
    if (!userFilePath(run.settingsPath, "settings.txt")) {
        defaultSettings(file);
    } else if (!loadSettingsFrom(run.settingsPath, file, notice, sizeof notice) && notice[0] != '\0') {
        std::snprintf(line, sizeof line, "%s %s: ignored, the default settings apply", run.settingsPath, notice);
        say(run, line);
    } else if (notice[0] != '\0') {
        std::snprintf(line, sizeof line, "%s %s", run.settingsPath, notice);
        say(run, line);
    }
    startSettingsRun(run.settingsRun, file, options.given, options.overridden);
}

void applySound(const DesktopRun& run) {
    const Settings& s = run.settingsRun.live;
    setOutputVolume(s.mute ? 0 : s.volume * 256 / kVolumeMax);
}

void settingsChanged(DesktopRun& run) {
    applySound(run);
    if (run.applyWindow != nullptr) run.applyWindow();
    char why[160];
    if (takeSettingsChange(run.settingsRun) && run.settingsPath[0] != '\0' &&
        !saveSettingsTo(run.settingsPath, run.settingsRun.file, why, sizeof why)) {
        char line[kPathMax + 256];
        std::snprintf(line, sizeof line, "cannot save %s: %s; the settings hold for this run only", run.settingsPath, why);
        say(run, line);
    }
}

void openScreens(DesktopRun& run, GameData& data) {
    resetScreens(run.screens);
    char why[200];
    if (loadLevelTexts(run.levelTexts, why, sizeof why)) {
        run.screens.texts = &run.levelTexts;
        for (int n = 0; n < kLevelCount; ++n) data.levelTitles[n] = run.levelTexts.title[n];  // for the replays
    } else {
        char line[256];
        std::snprintf(line, sizeof line, "LevelText.txt: %s; the levels are shown by number", why);
        say(run, line);
    }
    run.screens.settings = &run.settingsRun.live;
    run.screens.settingsUser = &run;
    run.screens.settingsChanged = [](void* user) { settingsChanged(*static_cast<DesktopRun*>(user)); };
    connectSession(run.screens, data);
    data.screens = &run.screens;
}

int watchFromCommandLine(Game& game, GameData& data, const Options& o, char* error, int room) {
    std::string text, why;
    ReplayRecord rec;
    if (!readScriptFile(o.watchScript, text, why) || !parseReplay(text, o.watchScript, rec, why)) {
        std::snprintf(error, room, "%s", why.c_str());
        return 0;
    }
    const int32_t level = static_cast<int32_t>(std::atoi(o.watchLevel));  // 0..50, checked with the options
    if (!startWatching(game, data, level, rec.moves, rec.water > 0 ? 1 : 0)) {
        std::snprintf(error, room, "--watch: level %d has not been reached yet", static_cast<int>(level));
        return 0;
    }
    return 1;
}

}  // namespace bd::shell
