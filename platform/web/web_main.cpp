// The game in a browser. The page fetches the data files into the data folder, puts the
// player's saved files back into the per-user folder, and calls bd_web_start once; after that
// its timer calls bd_web_pass, which runs passes of the game's own frame loop until one finds
// nothing to do, and sleeps as long as that pass asked. (The loop is driven pass by pass rather
// than kept blocking with an unwinding build: the page stays plain WebAssembly, smaller and
// faster per frame, and a key event runs the frame it asks for from its own event handler.)
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_bank.h"
#include "game/game.h"
#include "game/hints.h"
#include "game/level_text.h"
#include "game/player_files.h"
#include "game/progress.h"
#include "game/screens.h"
#include "game/settings.h"
#include "platform/web/web_layer.h"
#include "world/datafolder.h"
#include "world/level.h"

namespace {

bd::Game game;
bd::GameData data;
bd::Screens screens;
bd::LevelTexts levelTexts;
bd::SettingsRun settingsRun;
// The hints, worked out by the page's hint worker (a second instance of this module, hint-worker.js)
// or, when it cannot be had, at once when asked (the page has no threads).
bd::GameHints* hints = nullptr;
char settingsPath[bd::kPathMax];

// A line for the player on the page (and in the console).
EM_JS(void, jsNotice, (const char* text), { if (Module.bdPage) Module.bdPage.notice(UTF8ToString(text)); });
// The settings changed: the page fits the picture anew.
EM_JS(void, jsSettingsChanged, (), { if (Module.bdPage) Module.bdPage.settingsChanged(); });

// The hints' questions, to the page's worker: 0 when there is none.
EM_JS(int32_t, jsHintLevel, (uint32_t service, const uint8_t* starts, int32_t startsSize, const uint8_t* scripts, int32_t scriptsSize), {
    if (!Module.bdPage || !Module.bdPage.hintLevel) return 0;
    return Module.bdPage.hintLevel(service, HEAPU8.slice(starts, starts + startsSize), HEAPU8.slice(scripts, scripts + scriptsSize));
});
EM_JS(int32_t, jsHintAsk, (uint32_t service, uint32_t question, const uint8_t* game, int32_t size, double maxStates, double memoryLimit), {
    if (!Module.bdPage || !Module.bdPage.hintAsk) return 0;
    return Module.bdPage.hintAsk(service, question, HEAPU8.slice(game, game + size), maxStates, memoryLimit);
});

// The known ways as the worker takes them: for each, its name's length (4 bytes), the name, the
// number of its moves (4 bytes) and the moves.
std::vector<uint8_t> packScripts(const std::vector<bd::solver::KnownScript>& scripts) {
    std::vector<uint8_t> out;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const bd::solver::KnownScript& s : scripts) {
        put32(static_cast<uint32_t>(s.name.size()));
        out.insert(out.end(), s.name.begin(), s.name.end());
        put32(static_cast<uint32_t>(s.moves.size()));
        for (bd::solver::Move m : s.moves) out.push_back(static_cast<uint8_t>(m));
    }
    return out;
}

// The other way; false when the bytes do not add up.
bool unpackScripts(const uint8_t* p, size_t n, std::vector<bd::solver::KnownScript>& out) {
    size_t at = 0;
    const auto get32 = [&](uint32_t& v) {
        if (n - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[at + i]) << (8 * i);
        at += 4;
        return true;
    };
    while (at < n) {
        bd::solver::KnownScript s;
        uint32_t len = 0;
        if (!get32(len) || n - at < len) return false;
        s.name.assign(reinterpret_cast<const char*>(p + at), len);
        at += len;
        if (!get32(len) || n - at < len) return false;
        for (uint32_t i = 0; i < len; ++i) s.moves.push_back(static_cast<bd::solver::Move>(p[at + i]));
        at += len;
        out.push_back(std::move(s));
    }
    return true;
}

const bd::solver::HintRemote kHintWorker = {
    [](uintptr_t service, const std::vector<bd::Game>& starts, const std::vector<bd::solver::KnownScript>& scripts) -> int {
        const std::vector<uint8_t> packed = packScripts(scripts);
        return jsHintLevel(static_cast<uint32_t>(service), reinterpret_cast<const uint8_t*>(starts.data()),
                           static_cast<int32_t>(starts.size() * sizeof(bd::Game)), packed.data(), static_cast<int32_t>(packed.size()));
    },
    [](uintptr_t service, uint32_t question, const bd::Game& now, const bd::solver::HintBudget& budget) -> int {
        return jsHintAsk(static_cast<uint32_t>(service), question, reinterpret_cast<const uint8_t*>(&now),
                         static_cast<int32_t>(sizeof now), static_cast<double>(budget.maxStates), static_cast<double>(budget.memoryLimit));
    },
};

// In the hint worker: the known ways of each service's level, as the page handed them over.
std::map<uint32_t, std::unique_ptr<bd::solver::KnownWays>> workerKnown;

void notice(const char* format, const char* a, const char* b) {
    char line[400];
    std::snprintf(line, sizeof line, format, a, b);
    jsNotice(line);
}

void applySound() {
    const bd::Settings& s = settingsRun.live;
    bd::setOutputVolume(s.mute ? 0 : s.volume * 256 / bd::kVolumeMax);
}

// The player changed a setting (on the settings screen, with M, or the page's fit button): into
// effect, and into the file (which the page keeps in the browser).
void settingsChanged() {
    applySound();
    jsSettingsChanged();
    if (bd::takeSettingsChange(settingsRun) && settingsPath[0] != '\0' && !bd::saveSettingsTo(settingsPath, settingsRun.file))
        notice("%s%s could not be written; the settings hold until the page closes", "settings.txt", "");
}

void loadSettings() {
    bd::Settings file;
    char why[160];
    settingsPath[0] = '\0';
    if (!bd::userFilePath(settingsPath, "settings.txt")) {
        bd::defaultSettings(file);
    } else if (!bd::loadSettingsFrom(settingsPath, file, why, sizeof why) && why[0] != '\0') {
        notice("The saved settings %s: they are ignored and the defaults apply.%s", why, "");
    } else if (why[0] != '\0') {
        notice("The saved settings: %s%s", why, "");
    }
    bd::Settings none;
    bd::defaultSettings(none);
    bd::startSettingsRun(settingsRun, file, none, 0);
}
int32_t started = 0;
int32_t ended = 0;
int32_t framesRun = 0;
int32_t passesRun = 0;
char failure[512];

// Why the start failed, in one line for the page, in the order the start loads things.
void explainStartFailure() {
    char folder[bd::kPathMax];
    bd::getDataFolder(folder);
    bd::SoundBank bank = bd::makeSoundBank();
    for (int i = 1; i < bd::kSoundSlots; ++i) {
        if (!bd::loadWavFrom(bank.slots[i], folder)) {
            std::snprintf(failure, sizeof failure, "the sound file %s.wav cannot be used (damaged or not ours)",
                          bank.slots[i].name);
            bd::releaseSoundBank(bank);
            return;
        }
    }
    bd::releaseSoundBank(bank);
    char path[bd::kPathMax];
    auto levels = std::make_unique<bd::LevelTable>();
    if (!bd::dataFilePath(path, "MapData.dat") || !bd::loadLevelFileFrom(*levels, path)) {
        std::snprintf(failure, sizeof failure, "the level file MapData.dat cannot be used (damaged or not ours)");
        return;
    }
    std::snprintf(failure, sizeof failure, "the graphics file GrDataC.dat cannot be used (damaged or not ours)");
}

}  // namespace

extern "C" {

// Starts the game on the data folder under `root` (the page has put the files there).
// 1 on success; 0 with bd_web_failure() saying why.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_start(const char* root) {
    if (started) return 1;
    failure[0] = '\0';
    bd::setDataRootOption(root);
    loadSettings();
    applySound();
    bd::web::watchGame(&game);
    bd::web::useSettings(&settingsRun.live, settingsChanged);
    // What goes wrong with the player's files in play is said on the page too.
    data.notice = [](const char* line, void*) { jsNotice(line); };
    if (!bd::initGame(game, data)) {
        explainStartFailure();
        return 0;
    }
    data.writeDisplay = bd::selectDisplayWriter();
    data.saveProgressOn = 1;
    // The player's screens around the game, with the levels' titles and notes when they are there.
    bd::resetScreens(screens);
    char why[200];
    if (bd::loadLevelTexts(levelTexts, why, sizeof why)) screens.texts = &levelTexts;
    else notice("LevelText.txt: %s; the levels are shown by number.%s", why, "");
    screens.settings = &settingsRun.live;
    screens.settingsChanged = [](void*) { settingsChanged(); };
    bd::web::watchScreens(&screens);
    data.screens = &screens;
    bd::solver::setHintRemote(&kHintWorker);  // when the page has its hint worker
    hints = new bd::GameHints();  // for the page's whole life
    data.hints = hints;
    started = 1;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* bd_web_failure() { return failure; }

// Runs passes until one finds nothing to do. Returns the milliseconds the loop wants to rest,
// or -1 once the game has ended.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_pass() {
    if (!started || ended) return -1;
    // Bounded: a browser must get its thread back even if the loop never rests.
    for (int i = 0; i < 4096; ++i) {
        const int r = bd::framePass(game, data);
        passesRun += 1;
        if (r == bd::PassQuit) {
            ended = 1;
            return -1;
        }
        if (r == bd::PassFrame) framesRun += 1;
        if (r == bd::PassIdle && !bd::web::hasPendingEvents()) {
            uint32_t ms = bd::web::lastWaitMs();
            return static_cast<int32_t>(ms > 1000 ? 1000 : ms);
        }
    }
    return 0;
}

// The page is hidden or closing: the level in play goes into the resume file now (the game
// itself rewrites it only every few seconds of play), so that a closed tab comes back to it.
EMSCRIPTEN_KEEPALIVE void bd_web_save_resume() {
    if (started && !ended) bd::saveResume(game, data);
}

// Frames, and passes of the loop, run since the start.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_frames() { return framesRun; }
EMSCRIPTEN_KEEPALIVE int32_t bd_web_passes() { return passesRun; }

// The game as the page and its tests see it, into out[0..9]: phase, picture, level, highest
// level, hero x, hero y, frame count, menu open, screen reversed, ended.
EMSCRIPTEN_KEEPALIVE void bd_web_state(int32_t* out) {
    out[0] = game.phase;
    out[1] = game.pictureIndex;
    out[2] = game.progress.level;
    out[3] = game.progress.highestLevel;
    out[4] = game.hero.heroCellX;
    out[5] = game.hero.heroCellY;
    out[6] = game.loop.frameCount;
    out[7] = game.menuShown;
    out[8] = game.screenFlipped;
    out[9] = ended;
}

// The player's folder (ending in '/'), where the page keeps what it stores in the browser.
EMSCRIPTEN_KEEPALIVE const char* bd_web_user_folder(const char* root) {
    static char folder[bd::kPathMax];
    bd::setDataRootOption(root);
    bd::getUserFolder(folder);
    return folder;
}

// The level a stored progress file holds; 0 when it does not add up. The game never saves
// level 0, so a stored file that gives 0 is damaged.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_progress_level(const uint8_t* bytes, int32_t size) {
    return bd::decodeProgress(bytes, size);
}

// ---- The hints' side of it. In the page: an answer from the worker.
EMSCRIPTEN_KEEPALIVE void bd_web_hint_deliver(uint32_t service, const int32_t* answer) {
    bd::solver::HintService* s = bd::solver::HintService::ofRemoteId(service);
    if (s == nullptr) return;
    bd::solver::Hint h;
    h.question = static_cast<uint32_t>(answer[0]);
    h.status = static_cast<bd::solver::HintStatus>(answer[1]);
    h.key = static_cast<bd::solver::Move>(answer[2]);
    h.waitFrames = answer[3];
    h.framesLeft = answer[4];
    h.heroX = answer[5];
    h.heroY = answer[6];
    s->deliver(h);
}

// In the worker (which never starts the game): a service's level, its starts one Game after
// another and its known ways packed as packScripts has them. 0 when they do not add up.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_hint_level(uint32_t service, const uint8_t* starts, int32_t startsSize,
                                               const uint8_t* scripts, int32_t scriptsSize) {
    workerKnown.erase(service);
    if (startsSize <= 0 || startsSize % static_cast<int32_t>(sizeof(bd::Game)) != 0) return 0;
    std::vector<bd::Game> games(static_cast<size_t>(startsSize) / sizeof(bd::Game));
    std::memcpy(static_cast<void*>(games.data()), starts, static_cast<size_t>(startsSize));
    std::vector<bd::solver::KnownScript> known;
    if (!unpackScripts(scripts, static_cast<size_t>(scriptsSize), known)) return 0;
    std::string unused;  // the page's own service tells the player
    workerKnown[service] = bd::solver::knownWaysOf(games, known, unused);
    return 1;
}

// In the worker: the answer to a question, into answer[0..6] (question, status, key, wait
// frames, frames left, hero x, hero y).
EMSCRIPTEN_KEEPALIVE void bd_web_hint_answer(uint32_t service, uint32_t question, const uint8_t* state, int32_t size,
                                             double maxStates, double memoryLimit, int32_t* answer) {
    bd::solver::Hint h;
    h.status = bd::solver::HintStatus::TooFar;
    if (size == static_cast<int32_t>(sizeof(bd::Game))) {
        auto now = std::make_unique<bd::Game>();
        std::memcpy(static_cast<void*>(now.get()), state, sizeof(bd::Game));
        bd::solver::HintBudget budget;
        budget.threads = 1;
        budget.maxStates = static_cast<uint64_t>(maxStates);
        budget.memoryLimit = static_cast<uint64_t>(memoryLimit);
        const auto known = workerKnown.find(service);
        try {
            h = bd::solver::HintService::answer(*now, budget, nullptr, known == workerKnown.end() ? nullptr : known->second.get());
        } catch (const std::bad_alloc&) {
            h.status = bd::solver::HintStatus::TooFar;
        }
    }
    const int32_t v[7] = {static_cast<int32_t>(question), static_cast<int32_t>(h.status), h.key, h.waitFrames, h.framesLeft, h.heroX, h.heroY};
    std::memcpy(answer, v, sizeof v);
}

}  // extern "C"
