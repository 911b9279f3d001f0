// The game in a browser. The page fetches the data files into the data folder, puts the
// player's saved files back into the per-user folder, and calls bd_web_start once; after that
// its timer calls bd_web_pass, which runs passes of the game's own frame loop until one finds
// nothing to do, and sleeps as long as that pass asked. (The loop is driven pass by pass rather
// than kept blocking with an unwinding build: the page stays plain WebAssembly, smaller and
// faster per frame, and a key event runs the frame it asks for from its own event handler.)
#include <emscripten.h>

#include <cstdio>

#include "platform/desktop/desktop_game.h"
#include "platform/web/web_hints.h"
#include "platform/web/web_layer.h"

namespace {

// A line for a screen reader: the page writes it into its live region.
EM_JS(void, jsSpeak, (const char* text), { if (Module.bdPage) Module.bdPage.speak(UTF8ToString(text)); });

int32_t spokenSeen = 0;

void speakNewLine() {
    int32_t count = 0;
    const char* line = bd::shell::spokenLine(count);
    if (count == spokenSeen) return;
    spokenSeen = count;
    jsSpeak(line);
}

// A line for the player on the page (and in the console).
EM_JS(void, jsStartNotice, (const char* text), { if (Module.bdPage) Module.bdPage.notice(UTF8ToString(text)); });

int32_t started = 0;
int32_t ended = 0;
int32_t framesRun = 0;
int32_t passesRun = 0;
char failure[512];

// What bd::shell::passGame answers (the game's PassResult).
constexpr int kPassQuit = 0, kPassIdle = 2, kPassFrame = 3;

}  // namespace

extern "C" {

// Starts the game on the data folder under `root` (the page has put the files there).
// 1 on success; 0 with bd_web_failure() saying why.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_start(const char* root) {
    if (started) return 1;
    failure[0] = '\0';
    bd::web::useHintWorker();  // when the page has its hint worker
    if (!bd::shell::startPageGame(root, jsStartNotice, failure, sizeof failure)) return 0;
    started = 1;
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* bd_web_failure() { return failure; }

// The page is on a touch screen: the game's texts speak of taps from the title on.
EMSCRIPTEN_KEEPALIVE void bd_web_touch_screen() { bd::shell::setTouchScreen(); }

// Runs passes until one finds nothing to do. Returns the milliseconds the loop wants to rest,
// or -1 once the game has ended.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_pass() {
    if (!started || ended) return -1;
    // Bounded: a browser must get its thread back even if the loop never rests.
    for (int i = 0; i < 4096; ++i) {
        const int r = bd::shell::passGame();
        passesRun += 1;
        if (r == kPassQuit) {
            ended = 1;
            return -1;
        }
        if (r == kPassFrame) framesRun += 1;
        speakNewLine();
        if (r == kPassIdle && !bd::web::hasPendingEvents()) {
            uint32_t ms = bd::web::lastWaitMs();
            return static_cast<int32_t>(ms > 1000 ? 1000 : ms);
        }
    }
    return 0;
}

// The page is hidden or closing: the level in play goes into the resume file now (the game
// itself rewrites it only every few seconds of play), so that a closed tab comes back to it.
EMSCRIPTEN_KEEPALIVE void bd_web_save_resume() {
    if (started && !ended) bd::shell::saveResumeNow();
}

// The page's "Make levels" button: the level editor on the list of the player's own levels.
// 1 when it opened.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_open_editor() { return started && !ended ? bd::shell::openLevelEditor() : 0; }

// Frames, and passes of the loop, run since the start.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_frames() { return framesRun; }
EMSCRIPTEN_KEEPALIVE int32_t bd_web_passes() { return passesRun; }

// The game as the page and its tests see it, into out[0..9]: phase, picture, level, highest
// level, hero x, hero y, frame count, menu open, screen reversed, ended.
EMSCRIPTEN_KEEPALIVE void bd_web_state(int32_t* out) {
    bd::shell::gameState(out);
    out[9] = ended;
}

// The player's folder (ending in '/'), where the page keeps what it stores in the browser.
EMSCRIPTEN_KEEPALIVE const char* bd_web_user_folder(const char* root) {
    static char folder[4096];
    bd::shell::userFolderUnder(root, folder);
    return folder;
}

// The level a stored progress file holds; 0 when it does not add up. The game never saves
// level 0, so a stored file that gives 0 is damaged.
EMSCRIPTEN_KEEPALIVE int32_t bd_web_progress_level(const uint8_t* bytes, int32_t size) {
    return bd::shell::progressLevelOf(bytes, size);
}

}  // extern "C"
