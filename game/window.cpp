#include "game/window.h"

#include "audio/wave_output.h"
#include "game/editor.h"
#include "game/input_map.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "world/datafolder.h"

namespace bd {

int32_t quitRequested = 0;

void requestQuit() { quitRequested = 1; }

namespace {

// Input, then sound, then the display; the quit event ends the loop after what is pending.
void runQuitSequence(const Game& game, GameData& data) {
    data.quitSequenceDone = 1;
    saveResumeAtQuit(game, data);  // the next start comes back to the level as it is now
    platformCloseInput();
    shutdownAudio();
    platformCloseDisplay();
    platformPostQuit(0);
}

}  // namespace

void quitFromScreens(const Game& game, GameData& data) {
    requestQuit();
    if (!data.quitSequenceDone) runQuitSequence(game, data);
}

namespace {

void codeDown(InputState& in, int32_t code) {
    code &= 0xFF;
    if (code == 0) return;
    in.keyPressed[code] = 1;
    in.keyHeld[code] = 1;
    if (code == kExitKey) quitRequested = 1;
}

void codeUp(InputState& in, int32_t code) {
    code &= 0xFF;
    in.keyPressed[code] = 0;
    in.keyHeld[code] = 0;
}

// The settings the keys follow: the player's, or the defaults where the game has none (the
// tools).
Settings* liveSettings(GameData& data) {
    return data.screens != nullptr ? data.screens->settings : nullptr;
}

void settingsChanged(GameData& data) {
    if (data.screens != nullptr && data.screens->settingsChanged != nullptr)
        data.screens->settingsChanged(data.screens->settingsUser);
}

// A desktop key going down: the full-screen key, a key the settings screen waits for, or the
// code the input map gives it.
void desktopKeyDown(Game& game, GameData& data, const PlatformEvent& event) {
    InputState& in = game.input;
    const int32_t key = event.key;
    if (key <= 0 || key >= kKeyTableSize) return;
    const bool repeat = (event.mods & KeyRepeat) != 0;
    Settings* settings = liveSettings(data);
    if (isFullscreenKey(key, event.mods)) {
        if (!repeat && settings != nullptr) {
            settings->fullscreen = settings->fullscreen ? 0 : 1;
            settingsChanged(data);
        }
        return;
    }
    Screens* s = data.screens;
    if (s != nullptr && s->capture != 0 && !repeat && key != KeyEscape && keyName(key) != nullptr) {
        screensCaptureKey(*s, key);
        return;
    }
    if (s != nullptr && editorKey(game, *s, key, event.mods)) return;
    codeDown(in, mapPress(data.inputMap.keyCode[key], codeForDesktopKey(keySettings(data), key, event.mods)));
}

}  // namespace

const Settings& keySettings(const GameData& data) {
    static Settings defaults;
    static bool made = false;
    if (data.screens != nullptr && data.screens->settings != nullptr) return *data.screens->settings;
    if (!made) defaultSettings(defaults);
    made = true;
    return defaults;
}

void gameWindowEvent(Game& game, GameData& data, const PlatformEvent& event) {
    InputState& in = game.input;
    InputMap& map = data.inputMap;
    switch (event.kind) {
        case EventKind::CodeDown:
            codeDown(in, event.key);
            break;
        case EventKind::CodeUp:
            codeUp(in, event.key);
            break;
        case EventKind::KeyDown:
            if (data.screens != nullptr) data.screens->byTouch = 0;
            desktopKeyDown(game, data, event);
            break;
        case EventKind::KeyUp:
            if (event.key <= 0 || event.key >= kKeyTableSize || map.keyCode[event.key] == 0) return;
            codeUp(in, mapRelease(map.keyCode[event.key]));
            break;
        case EventKind::ButtonDown:
            if (data.screens != nullptr) data.screens->byTouch = 1;
            if (event.key <= 0 || event.key >= kPadButtonCount) return;
            codeDown(in, mapPress(map.buttonCode[event.key], codeForPadButton(event.key)));
            break;
        case EventKind::ButtonUp:
            if (event.key <= 0 || event.key >= kPadButtonCount || map.buttonCode[event.key] == 0) return;
            codeUp(in, mapRelease(map.buttonCode[event.key]));
            break;
        case EventKind::Close:
            // Closing the window, or a signal to end, is the exit key.
            codeDown(in, kExitKey);
            break;
        case EventKind::Wheel:
            // On an open screen the wheel moves through its rows, as the arrows do.
            if (data.screens != nullptr && data.screens->open != ScreenNone && event.y != 0)
                in.keyPressed[codeForAction(event.y > 0 ? ActWalkUp : ActWalkDown)] = 1;
            return;
        case EventKind::Scaling: {
            Settings* settings = liveSettings(data);
            if (settings != nullptr && (event.x == ScaleWhole || event.x == ScaleFit)) {
                settings->scaling = event.x;
                settingsChanged(data);
            }
            return;
        }
        case EventKind::PenDown:
        case EventKind::PenMove:
        case EventKind::PenUp:
            // The editor takes the mouse whole (its drags and its right button); elsewhere only a
            // left press and its release are taps.
            if (data.screens != nullptr && editorPointer(game, *data.screens, event)) return;
            if (event.kind == EventKind::PenMove || event.key == 3) return;
            if (event.kind == EventKind::PenUp) {
                in.stylusDown = 0;
                break;
            }
            if (data.screens != nullptr) data.screens->byTouch = 1;
            in.stylusDown = 1;
            in.stylusX = event.x & 0xFFFF;
            in.stylusY = event.y & 0xFFFF;
            break;
        case EventKind::FocusLost:
            // Keys held while another window has the focus never come up: they go up now. Only
            // the player's screens care further: a level in play pauses.
            for (int16_t& held : map.keyCode)
                if (held != 0) codeUp(in, mapRelease(held));
            for (int16_t& held : map.buttonCode)
                if (held != 0) codeUp(in, mapRelease(held));
            if (data.screens != nullptr) screensFocusLost(game, *data.screens);
            return;
        default:
            return;
    }
    if (quitRequested && !data.quitSequenceDone) runQuitSequence(game, data);
}

}  // namespace bd
