#include "platform/desktop/desktop_game.h"
#include "platform/desktop/desktop_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "audio/wave_output.h"
#include "game/editor.h"
#include "game/game.h"
#include "game/hints.h"
#include "game/language.h"
#include "game/level_reload.h"
#include "game/level_text.h"
#include "game/player_files.h"
#include "game/progress.h"
#include "game/screens.h"
#include "game/settings.h"
#include "game/watch.h"
#include "platform/desktop/start_failure.h"
#include "session/records.h"
#include "session/script.h"
#include "world/datafolder.h"
#include "world/level.h"

namespace bd::shell {

static_assert(kGivenVolume == FieldVolume && kGivenScaling == FieldScaling && kGivenFullscreen == FieldFullscreen);

namespace {

DesktopRun run;

void say(const char* line) {
    if (run.say != nullptr) run.say(line);
}

}  // namespace

DesktopRun& desktopRun() { return run; }

// The settings' volume (or silence) into the mixer.
void applySound() {
    const Settings& s = run.settingsRun.live;
    setOutputVolume(s.mute ? 0 : s.volume * 256 / kVolumeMax);
}

namespace {

// The language the settings ask for into effect ("" as the system asks, "en" English), and the
// levels' titles and notes with it; a catalog that is refused is said once and English stays.
void applyLanguage(bool reloadTexts) {
    const char* wanted = run.settingsRun.live.language;
    char code[kLanguageCodeMax] = "";
    if (wanted[0] == '\0') environmentLanguage(code, sizeof code);
    else if (std::strcmp(wanted, "en") != 0) std::snprintf(code, sizeof code, "%s", wanted);
    if (std::strcmp(code, gameCatalog().language) == 0 && run.languageSet) return;
    run.languageSet = 1;
    char why[kPathMax + 200];
    if (!setGameLanguage(code, why, sizeof why)) {
        char line[kPathMax + 256];
        std::snprintf(line, sizeof line, "%s", utf8Format(tr("%s; the game speaks English"), why).c_str());
        say(line);
    }
    if (reloadTexts && run.data.loaded.ownSet == nullptr && run.screens.texts != nullptr &&
        !loadLevelTexts(run.levelTexts, why, sizeof why))
        run.screens.texts = nullptr;
}

}  // namespace

// The player changed a setting (on the settings screen, with M, the full-screen key, the page's
// fit button): into effect, and into the file unless only the command line's values differ.
void settingsChanged(void*) {
    applySound();
    applyLanguage(true);
    showViewAgain(run.data);
    char why[160];
    if (takeSettingsChange(run.settingsRun) && run.settingsPath[0] != '\0' &&
        !saveSettingsTo(run.settingsPath, run.settingsRun.file, why, sizeof why)) {
        char line[kPathMax + 256];
        if (run.page)
            std::snprintf(line, sizeof line, "%s",
                          utf8Format(tr("settings.txt could not be saved: %s; the settings hold until the page closes"), why).c_str());
        else
            std::snprintf(line, sizeof line, "%s",
                          utf8Format(tr("cannot save %s: %s; the settings hold for this run only"), run.settingsPath, why).c_str());
        say(line);
    }
}

namespace {

// The player's screens around the game: the settings first, which the keys and the picture's
// fit follow from the start on.
void openScreens() {
    Screens& s = run.screens;
    resetScreens(s);
    s.settings = &run.settingsRun.live;
    s.settingsUser = &run;
    s.settingsChanged = settingsChanged;
    // Every window shows a reversed screen turned over: the screens draw their text the other
    // way round so that it reads upright.
    s.turnedOver = 1;
    run.data.screens = &s;
}

// The titles and notes of a set of the player's own, as the screens' faces can show them; what
// did not load is said once.
void textsOfOwnSet() {
    for (const LevelSetEntry& e : run.levelSet.levels) {
        if (!e.loaded) {
            char line[600];
            std::snprintf(line, sizeof line, "%s (the level list names it; the set plays on without it)", e.reason.c_str());
            say(line);
        } else if (!e.solutionReason.empty()) {
            say((e.solutionReason + " (its hints search without it)").c_str());
        }
    }
    levelSetTexts(run.levelSet, run.levelTexts, run.data.loaded);
    run.screens.texts = &run.levelTexts;
}

// Once the game has loaded: the levels' titles and notes when they are there, and the session.
void connectScreens() {
    Screens& s = run.screens;
    char why[200];
    if (run.data.loaded.ownSet != nullptr) {
        textsOfOwnSet();
    } else if (loadLevelTexts(run.levelTexts, why, sizeof why)) {
        s.texts = &run.levelTexts;
        for (int n = 0; n < kLevelCount; ++n) run.data.loaded.levelTitles[n] = run.levelTexts.title[n];  // for the replays
    } else {
        char line[256];
        std::snprintf(line, sizeof line, "LevelText.txt: %s; the levels are shown by number%s", why, run.page ? "." : "");
        say(line);
    }
    connectSession(s, run.data);
}

// Loads the game; the screens are open from here on.
int loadGame() {
    applySound();
    applyLanguage(false);
    openScreens();
    showViewAgain(run.data);
    if (!initGame(run.game, run.data)) return 0;
    run.data.writeDisplay = selectDisplayWriter();
    run.data.saveProgressOn = 1;
    connectScreens();
    return 1;
}

}  // namespace

// --watch LEVEL SCRIPT: the game opens on that level and plays the script by itself.
int watchFromCommandLine(const Options& o, char* error, int room) {
    std::string text, why;
    ReplayRecord rec;
    if (!readScriptFile(o.watchScript, text, why) || !parseReplay(text, o.watchScript, rec, why)) {
        std::snprintf(error, room, "%s", why.c_str());
        return 0;
    }
    const int32_t level = static_cast<int32_t>(std::atoi(o.watchLevel));  // 0..50, checked with the options
    if (!startWatching(run.game, run.data, level, rec.moves, rec.water > 0 ? 1 : 0)) {
        std::snprintf(error, room, "--watch: level %d has not been reached yet", static_cast<int>(level));
        return 0;
    }
    return 1;
}

int prepareGame(const Options& options, void (*sayLine)(const char* line)) {
    run.say = sayLine;
    setDataRootOption(options.root);
    ensureGameLanguage();  // the lines said before the settings are read speak the system's language
    Settings file, given;
    defaultSettings(given);
    given.volume = options.volume;
    given.scaling = options.scaling;
    given.fullscreen = options.fullscreen;
    char notice[160], line[kPathMax + 256];
    run.settingsPath[0] = '\0';
    if (!userFilePath(run.settingsPath, "settings.txt")) {
        defaultSettings(file);
    } else if (!loadSettingsFrom(run.settingsPath, file, notice, sizeof notice) && notice[0] != '\0') {
        std::snprintf(line, sizeof line, "%s", utf8Format(tr("%s %s: ignored, the default settings apply"), run.settingsPath, notice).c_str());
        say(line);
    } else if (notice[0] != '\0') {
        std::snprintf(line, sizeof line, "%s %s", run.settingsPath, notice);
        say(line);
    }
    startSettingsRun(run.settingsRun, file, given, options.overridden);
    return run.settingsRun.live.fullscreen;
}

// --levels DIR: the set read, its player files in a folder of their own. 1, or 0 with the reason.
int useOwnSet(const char* folder, char* error, int room) {
    std::string why;
    if (!readLevelSet(folder, run.levelSet, why)) {
        std::snprintf(error, room, "--levels %s", why.c_str());
        return 0;
    }
    const LevelSetEntry* first = nullptr;
    for (const LevelSetEntry& e : run.levelSet.levels) {
        if (e.loaded) {
            first = &e;
            break;
        }
    }
    if (first == nullptr) {
        std::snprintf(error, room, "--levels %s: no level source loads%s%s", folder, run.levelSet.levels.empty() ? " (no NAME.txt)" : ": ",
                      run.levelSet.levels.empty() ? "" : run.levelSet.levels[0].reason.c_str());
        return 0;
    }
    if (!playLevelSet()) {
        std::snprintf(error, room, "--levels %s: no folder of its own for its progress", folder);
        return 0;
    }
    return 1;
}

int playLevelSet() {
    if (!setPlayerFilesSubfolder(levelSetSubfolder(run.levelSet).c_str())) return 0;
    run.data.loaded.ownSet = &run.levelSet;
    return 1;
}

namespace {

// --watch-files: before every pass of the frame loop, a look whether the set's folder changed.
void reloadWhenChanged(Game& game, GameData& data, void*) {
    if (run.levelFolder.changed(platformTicks())) reloadOwnSet(game, data, run.levelSet, &run.levelTexts);
}

}  // namespace

GameStart startGame(const Options& options, const char* (*deviceError)(), const char* folderHint, char* error,
                    int room) {
    if (options.levels != nullptr && !useOwnSet(options.levels, error, room)) return GameStart::Failed;
    if (options.levels != nullptr && options.watchFiles) {
        run.levelFolder.open(options.levels);
        run.data.beforePass = reloadWhenChanged;
    }
    if (!loadGame()) {
        // The handheld ends silently; a player at a desktop is told what is missing.
        explainStartFailure(deviceError != nullptr ? deviceError() : "", folderHint, error, room);
        return GameStart::Failed;
    }
    if (options.watchScript != nullptr && !watchFromCommandLine(options, error, room)) return GameStart::WatchRefused;
    if (options.edit) {
        std::string why;
        if (!openEditor(run.game, run.data, run.screens, options.editFile, 0, why)) {
            std::snprintf(error, room, "--edit %s", why.c_str());
            return GameStart::Failed;
        }
    }
    return GameStart::Started;
}

void setNoSoundDevice(int none) { run.screens.noSoundDevice = none; }

void setTouchScreen() { run.screens.byTouch = 1; }

const char* spokenLine(int32_t& count) {
    count = run.screens.spokenCount;
    return run.screens.spoken;
}

int runGame() {
    // The hints' workers wait beside the frame loop for the H key.
    auto hints = std::make_unique<GameHints>();
    run.data.hints = hints.get();
    const int code = runFrameLoop(run.game, run.data);
    run.data.hints = nullptr;
    closeEditorRun();  // its worker stops before the hints' go
    return code;
}

int passGame() {
    // Worked out at once when asked where there are no threads (the page); kept for the run.
    if (run.hints == nullptr) {
        run.hints = new GameHints();
        run.data.hints = run.hints;
    }
    return framePass(run.game, run.data);
}

void saveResumeNow() { saveResume(run.game, run.data); }

int openCode(const char* code, int edit, char* error, int room) {
    std::string why;
    if (openShareCode(run.game, run.data, code, edit, why)) return 1;
    std::snprintf(error, room, "%s", why.c_str());
    return 0;
}

int openLevelEditor() {
    std::string why;
    if (run.data.screens == nullptr || (run.data.screens->editor != nullptr && run.data.screens->editor->trial)) return 0;
    return openEditor(run.game, run.data, *run.data.screens, nullptr, 1, why);
}

// ---- the page's game ---------------------------------------------------------------------

namespace {

// Why the page's start failed, in one line, in the order the start loads things.
void pageStartFailure(char* failure, int room) {
    char folder[kPathMax];
    getDataFolder(folder);
    SoundBank bank = makeSoundBank();
    for (int i = 1; i < kSoundSlots; ++i) {
        if (!loadWavFrom(bank.slots[i], folder)) {
            std::snprintf(failure, room, "the sound file %s.wav cannot be used (damaged or not ours)", bank.slots[i].name);
            releaseSoundBank(bank);
            return;
        }
    }
    releaseSoundBank(bank);
    char path[kPathMax];
    auto levels = std::make_unique<LevelTable>();
    if (!dataFilePath(path, "MapData.dat") || !loadLevelFileFrom(*levels, path)) {
        std::snprintf(failure, room, "the level file MapData.dat cannot be used (damaged or not ours)");
        return;
    }
    std::snprintf(failure, room, "the graphics file GrDataC.dat cannot be used (damaged or not ours)");
}

}  // namespace

int startPageGame(const char* root, void (*sayLine)(const char* line), char* error, int room) {
    run.page = 1;
    run.say = sayLine;
    error[0] = '\0';
    setDataRootOption(root);
    ensureGameLanguage();
    Settings file;
    char why[160], line[400];
    run.settingsPath[0] = '\0';
    if (!userFilePath(run.settingsPath, "settings.txt")) {
        defaultSettings(file);
    } else if (!loadSettingsFrom(run.settingsPath, file, why, sizeof why) && why[0] != '\0') {
        std::snprintf(line, sizeof line, "%s", utf8Format(tr("The saved settings %s: they are ignored and the defaults apply."), why).c_str());
        say(line);
    } else if (why[0] != '\0') {
        std::snprintf(line, sizeof line, "%s", utf8Format(tr("The saved settings: %s"), why).c_str());
        say(line);
    }
    Settings none;
    defaultSettings(none);
    startSettingsRun(run.settingsRun, file, none, 0);
    if (!loadGame()) {
        pageStartFailure(error, room);
        return 0;
    }
    return 1;
}

void gameState(int32_t* out) {
    const Game& game = run.game;
    out[0] = game.phase;
    out[1] = game.pictureIndex;
    out[2] = game.progress.level;
    out[3] = game.progress.highestLevel;
    out[4] = game.hero.heroCellX;
    out[5] = game.hero.heroCellY;
    out[6] = game.loop.frameCount;
    out[7] = game.menuShown;
    out[8] = game.screenFlipped;
}

void userFolderUnder(const char* root, char* out) {
    setDataRootOption(root);
    getUserFolder(out);
}

int32_t progressLevelOf(const uint8_t* bytes, int32_t size) { return decodeProgress(bytes, size); }

void endGame() { shutdownAudio(); }  // nothing to do when the quit sequence has closed it

}  // namespace bd::shell
