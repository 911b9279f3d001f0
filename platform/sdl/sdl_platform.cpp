// The desktop layer on SDL2: clock, window events as the handheld's key and stylus messages,
// and the panel shown in a window as the player sees it.
#include <SDL.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/screens.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/shell_view.h"
#include "platform/sdl/window_icon.h"

namespace bd {

namespace {

using shell::Arrow;
using shell::PictureRect;
using shell::ViewTurn;

constexpr int kPendingRoom = 16;
constexpr int kStickPress = 16000;    // left stick: beyond this a direction is pressed
constexpr int kStickRelease = 8000;   // and back within this it is released

struct Desktop {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sideTexture = nullptr;      // 320 x 240
    SDL_Texture* uprightTexture = nullptr;   // 240 x 320
    std::atomic<Uint32> raiseEvent{static_cast<Uint32>(-1)};  // read by the single-copy listener
    int32_t displayOpen = 0;
    int32_t inputOpen = 0;
    int32_t quitPosted = 0;
    int32_t shownOnce = 0;                   // a frame has been shown since the window opened
    int32_t directWritten = 0;               // the directly written panel may have changed
    const Game* game = nullptr;
    Screens* screens = nullptr;              // the player's screens, when the game has them
    Settings* settings = nullptr;            // the keys and the picture's fit; nullptr: defaults
    Settings defaults{};
    void (*settingsChanged)() = nullptr;     // F11 changed the full-screen setting

    // The panel's memory and the upright picture last shown.
    uint16_t panel[shell::kPanelPixels] = {};
    uint16_t view[shell::kPanelPixels] = {};    // shown in the window
    uint16_t fresh[shell::kPanelPixels] = {};   // the panel's picture of this frame
    PanelLayout layout = PanelLayout::Standard;
    ViewTurn turn = ViewTurn::SideLeft;
    PictureRect rect{0, 0, 0, 0};

    // Events made from one SDL event wait here.
    PlatformEvent pending[kPendingRoom] = {};
    int pendingHead = 0;
    int pendingCount = 0;

    // The code each pressed key or button went down with, so its release matches even when the
    // screen was reversed meanwhile.
    int32_t keyCode[SDL_NUM_SCANCODES] = {};
    int32_t buttonCode[SDL_CONTROLLER_BUTTON_MAX] = {};
    int32_t stickCode[4] = {};               // left, up, right, down
    SDL_GameController* controllers[8] = {};
    int32_t penDown = 0;
    int32_t penDownFrame = 0;                // the game's frame count at the pen-down
    int32_t penUpHeld = 0;                   // a pen-up waits for a frame to see the tap
    int32_t wheelCode = 0;                   // a wheel notch's key, down until a pass has seen it
    int32_t wheelSeen = 0;
};

Desktop desk;

volatile std::sig_atomic_t stopSignalSeen = 0;
int32_t stopKeyPushed = 0;

void onStopSignal(int sig) {
    if (stopSignalSeen != 0) _exit(128 + sig);  // asked twice: the clean way is stuck somewhere
    stopSignalSeen = sig;
}

void push(EventKind kind, int32_t key, int32_t x = 0, int32_t y = 0) {
    if (desk.pendingCount == kPendingRoom) return;
    desk.pending[(desk.pendingHead + desk.pendingCount) % kPendingRoom] = PlatformEvent{kind, key, x, y};
    ++desk.pendingCount;
}

int32_t frameCount() { return desk.game != nullptr ? desk.game->loop.frameCount : 0; }

const Settings& settings() { return desk.settings != nullptr ? *desk.settings : desk.defaults; }

// The virtual-key code (the Windows keyboard's) of a desktop key, by which the settings name it;
// 0 for keys without one.
int32_t vkForKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_KP_0: return 96;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_SPACE: return 32;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_ESCAPE: return 27;
        case SDLK_PAUSE: return 19;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH:
        case SDLK_QUESTION: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        default: return 0;
    }
}

// The handheld's code for a desktop key under the player's key settings; 0 for keys the game
// does not use. Escape is always the exit key, whatever the settings say; Ctrl+Z undoes and
// Ctrl+Y or Ctrl+Shift+Z redo whatever the settings say too.
int32_t codeForKey(SDL_Keycode key, Uint16 mod) {
    const int32_t vk = vkForKey(key);
    if (vk == kVkEscape) return shell::kKeyExit;
    if ((mod & KMOD_CTRL) && key == SDLK_z) return (mod & KMOD_SHIFT) ? kKeyRedo : kKeyUndo;
    if ((mod & KMOD_CTRL) && key == SDLK_y) return kKeyRedo;
    const int32_t action = actionForKey(settings(), vk);
    if (action >= 0) return codeForAction(action);
    // The replay player's keys, where no setting gives the key another action.
    switch (key) {
        case SDLK_1: case SDLK_KP_1: return kKeyWatchSpeed1;
        case SDLK_2: case SDLK_KP_2: return kKeyWatchSpeed2;
        case SDLK_4: case SDLK_KP_4: return kKeyWatchSpeed4;
        case SDLK_8: case SDLK_KP_8: return kKeyWatchSpeed8;
        case SDLK_PERIOD: case SDLK_KP_PERIOD: return kKeyWatchStep;
        default: break;
    }
    return vk == 46 ? 46 : 0;  // Delete, when it does nothing else, clears a key in the settings
}

int32_t codeForButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return shell::padKeyForArrow(Arrow::Left);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return shell::padKeyForArrow(Arrow::Up);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return shell::padKeyForArrow(Arrow::Right);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return shell::padKeyForArrow(Arrow::Down);
        case SDL_CONTROLLER_BUTTON_A: return shell::kKeyLeavePicture;
        case SDL_CONTROLLER_BUTTON_B: return shell::kKeyRestart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return shell::kKeyPrevLevel;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return shell::kKeyNextLevel;
        case SDL_CONTROLLER_BUTTON_BACK: return shell::kKeyExit;
        case SDL_CONTROLLER_BUTTON_START: return kKeyLevelList;  // the world stands still there too
        case SDL_CONTROLLER_BUTTON_X: return kKeyUndo;
        case SDL_CONTROLLER_BUTTON_Y: return kKeyRedo;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return kKeyHint;  // pressed in
        default: return 0;
    }
}

void press(int32_t& held, int32_t code) {
    if (code == 0) return;
    if (held == 0) held = code;
    push(EventKind::KeyDown, held);  // a repeat comes with the code of the first press
}

void release(int32_t& held) {
    if (held == 0) return;
    push(EventKind::KeyUp, held);
    held = 0;
}

// One axis of the left stick as two opposite arrows.
void stickAxis(int value, int negative, int positive) {
    Arrow arrows[4] = {Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down};
    for (int side : {negative, positive}) {
        int32_t& held = desk.stickCode[side];
        int32_t along = side == negative ? -value : value;
        if (held == 0 && along > kStickPress) press(held, shell::padKeyForArrow(arrows[side]));
        else if (held != 0 && along < kStickRelease) release(held);
    }
}

void present() {
    if (desk.renderer == nullptr) return;
    SDL_SetRenderDrawColor(desk.renderer, 0, 0, 0, 255);
    SDL_RenderClear(desk.renderer);
    if (desk.shownOnce) {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(desk.renderer, &outW, &outH);
        const int32_t w = shell::viewWidth(desk.turn), h = shell::viewHeight(desk.turn);
        desk.rect = settings().scaling == ScaleFit ? shell::fitPictureAnySize(outW, outH, w, h)
                                                   : shell::fitPicture(outW, outH, w, h);
        SDL_Texture* tex = desk.turn == ViewTurn::Portrait ? desk.uprightTexture : desk.sideTexture;
        SDL_UpdateTexture(tex, nullptr, desk.view, w * static_cast<int>(sizeof(uint16_t)));
        SDL_Rect dst{desk.rect.x, desk.rect.y, desk.rect.w, desk.rect.h};
        SDL_RenderCopy(desk.renderer, tex, nullptr, &dst);
    }
    SDL_RenderPresent(desk.renderer);
}

// The panel as it stands, turned upright for the player.
void showPanel() {
    desk.directWritten = 0;
    const int32_t screenOpen = desk.screens != nullptr && desk.screens->open != ScreenNone ? 1 : 0;
    const ViewTurn turn = desk.game != nullptr ? shell::viewTurnFor(desk.game->phase, desk.game->screenFlipped, screenOpen)
                                               : ViewTurn::Portrait;
    const ViewTurn before = desk.turn;
    desk.turn = turn;
    shell::composeView(desk.turn, desk.layout, desk.panel, desk.fresh);
    // A level standing still shows the same picture frame after frame: the window keeps it.
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(shell::kPanelPixels);
    if (desk.shownOnce && before == turn && std::memcmp(desk.fresh, desk.view, bytes) == 0) return;
    std::memcpy(desk.view, desk.fresh, bytes);
    desk.shownOnce = 1;
    present();
}

void raiseWindow() {
    if (desk.window == nullptr) return;
    if (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(desk.window);
    SDL_RaiseWindow(desk.window);
}

void openController(int index) {
    if (!SDL_IsGameController(index)) return;
    for (SDL_GameController*& slot : desk.controllers) {
        if (slot == nullptr) {
            slot = SDL_GameControllerOpen(index);
            return;
        }
    }
}

void closeControllers() {
    for (SDL_GameController*& slot : desk.controllers) {
        if (slot != nullptr) SDL_GameControllerClose(slot);
        slot = nullptr;
    }
}

// Window point to renderer pixels (they differ on screens that scale windows).
void toOutput(int32_t& x, int32_t& y) {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(desk.window, &winW, &winH);
    SDL_GetRendererOutputSize(desk.renderer, &outW, &outH);
    if (winW > 0 && winH > 0 && (winW != outW || winH != outH)) {
        x = static_cast<int32_t>(int64_t(x) * outW / winW);
        y = static_cast<int32_t>(int64_t(y) * outH / winH);
    }
}

// Turns one SDL event into the game's events (none for most).
void translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window is the exit key.
            push(EventKind::KeyDown, shell::kKeyExit);
            return;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                if (!e.key.repeat) {
                    bool full = (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_FULLSCREEN) != 0;
                    SDL_SetWindowFullscreen(desk.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    if (desk.settings != nullptr) {
                        desk.settings->fullscreen = full ? 0 : 1;
                        if (desk.settingsChanged != nullptr) desk.settingsChanged();
                    }
                }
                return;
            }
            if (desk.screens != nullptr && desk.screens->capture != 0 && !e.key.repeat &&
                vkForKey(e.key.keysym.sym) != kVkEscape && vkForKey(e.key.keysym.sym) != 0) {
                // The settings screen waits for a key to bind: it takes the key itself, and a
                // harmless event wakes the loop to show it.
                screensCaptureKey(*desk.screens, vkForKey(e.key.keysym.sym));
                push(EventKind::KeyDown, 0);
                push(EventKind::KeyUp, 0);
                return;
            }
            press(desk.keyCode[e.key.keysym.scancode], codeForKey(e.key.keysym.sym, e.key.keysym.mod));
            return;
        case SDL_KEYUP:
            release(desk.keyCode[e.key.keysym.scancode]);
            return;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT || !desk.shownOnce) return;
            int32_t x = e.button.x, y = e.button.y, penX = 0, penY = 0;
            toOutput(x, y);
            // A click on the black border is no tap on the screen.
            if (!shell::windowToPen(desk.turn, desk.rect, x, y, penX, penY)) return;
            desk.penDown = 1;
            desk.penUpHeld = 0;
            desk.penDownFrame = frameCount();
            push(EventKind::PenDown, 0, penX, penY);
            return;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !desk.penDown) return;
            desk.penDown = 0;
            // A tap counts only while the pen is down when the next frame runs. A click is far
            // shorter than a stylus tap, so its release waits until a frame has seen it.
            if (frameCount() == desk.penDownFrame) desk.penUpHeld = 1;
            else push(EventKind::PenUp, 0);
            return;
        case SDL_MOUSEWHEEL:
            // On an open screen the wheel moves through its rows, as the arrows do.
            if (desk.screens != nullptr && desk.screens->open != ScreenNone && e.wheel.y != 0) {
                if (desk.wheelCode != 0) return;  // one notch at a time
                desk.wheelCode = shell::padKeyForArrow(e.wheel.y > 0 ? Arrow::Up : Arrow::Down);
                desk.wheelSeen = 0;
                push(EventKind::KeyDown, desk.wheelCode);
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
            if (desk.inputOpen) openController(e.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (SDL_GameController*& slot : desk.controllers) {
                if (slot != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(slot)) == e.cdevice.which) {
                    SDL_GameControllerClose(slot);
                    slot = nullptr;
                }
            }
            for (int32_t& held : desk.buttonCode) release(held);
            for (int32_t& held : desk.stickCode) release(held);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
            if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
                press(desk.buttonCode[e.cbutton.button], codeForButton(e.cbutton.button));
            return;
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) release(desk.buttonCode[e.cbutton.button]);
            return;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickAxis(e.caxis.value, 0, 2);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickAxis(e.caxis.value, 1, 3);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                present();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) push(EventKind::FocusLost, 0);
            return;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            present();
            return;
        default:
            if (e.type == desk.raiseEvent) raiseWindow();
            return;
    }
}

}  // namespace

// ---- clock and events --------------------------------------------------------------------

uint32_t platformTicks() { return SDL_GetTicks(); }

int platformPollEvent(PlatformEvent& event) {
    if (stopSignalSeen != 0 && !stopKeyPushed) {
        // A signal to end is the exit key: the quit sequence closes everything as usual.
        stopKeyPushed = 1;
        push(EventKind::KeyDown, shell::kKeyExit);
    }
    if (desk.penUpHeld && frameCount() != desk.penDownFrame) {
        desk.penUpHeld = 0;
        push(EventKind::PenUp, 0);
    }
    if (desk.wheelCode != 0 && desk.wheelSeen) {
        push(EventKind::KeyUp, desk.wheelCode);
        desk.wheelCode = 0;
    }
    SDL_Event e;
    while (desk.pendingCount == 0 && SDL_PollEvent(&e)) translate(e);
    if (desk.pendingCount > 0) {
        event = desk.pending[desk.pendingHead];
        desk.pendingHead = (desk.pendingHead + 1) % kPendingRoom;
        --desk.pendingCount;
        return 1;
    }
    if (desk.quitPosted) {
        // The quit event comes after everything that was already waiting.
        event = PlatformEvent{EventKind::Quit, 0, 0, 0};
        return 1;
    }
    if (desk.wheelCode != 0) desk.wheelSeen = 1;  // this pass looks at the keys
    return 0;
}

void platformWaitEvent(uint32_t ms) {
    if (desk.directWritten && desk.displayOpen) showPanel();
    if (desk.pendingCount > 0 || desk.quitPosted) return;
    SDL_WaitEventTimeout(nullptr, ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(ms));
}

void platformBringToFront() {
    // Kept in front while the player is in the game; another program that has the focus keeps
    // it, and the game does not cover it.
    if (desk.window == nullptr) return;
    if (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_INPUT_FOCUS) SDL_RaiseWindow(desk.window);
}

void platformCloseInput() {
    desk.inputOpen = 0;
    closeControllers();
}

void platformPostQuit(int32_t) { desk.quitPosted = 1; }

// ---- panel -------------------------------------------------------------------------------

void platformSetPanelLayout(PanelLayout layout) { desk.layout = layout; }

uint8_t* platformBeginDraw() {
    if (!desk.displayOpen || desk.layout == PanelLayout::Direct) return nullptr;
    return reinterpret_cast<uint8_t*>(desk.panel + shell::panelBaseIndex(desk.layout));
}

void platformEndDraw() {
    if (!desk.displayOpen) return;
    showPanel();
}

uint8_t* platformDirectPanelBase() {
    if (!desk.displayOpen || desk.layout != PanelLayout::Direct) return nullptr;
    // Written without begin and end: the window shows it before the loop next waits.
    desk.directWritten = 1;
    return reinterpret_cast<uint8_t*>(desk.panel + shell::panelBaseIndex(desk.layout));
}

int platformReadPanel(uint16_t* out) {
    for (int32_t r = 0; r < shell::kPanelH; ++r)
        for (int32_t c = 0; c < shell::kPanelW; ++c) out[r * shell::kPanelW + c] = desk.panel[shell::panelIndex(desk.layout, c, r)];
    return 1;
}

void platformCloseDisplay() { desk.displayOpen = 0; }

int platformOemInfo(char16_t out[100]) {
    // A desktop has no device maker: the game writes the standard panel.
    out[0] = u'\0';
    return 0;
}

// ---- the window --------------------------------------------------------------------------

namespace shell {

void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait in progress returns, and the game looks at the flag
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // SDL would put its own in their place, which only a running event loop notices.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

int stopSignal() { return static_cast<int>(stopSignalSeen); }

void showNotice(const char* line, void*) {
    std::fprintf(stderr, "barrowdeep: %s\n", line);
    if (desk.window != nullptr) {
        char title[512];
        std::snprintf(title, sizeof title, "Barrowdeep - %s", line);
        SDL_SetWindowTitle(desk.window, title);
    }
}

OpenResult openGameWindow(const WindowOptions& options, char* error, int errorRoom) {
    error[0] = '\0';
    // Without a display server SDL would fall back to drawing off screen, where nobody sees
    // the game (and its Wayland probe prints a complaint of its own): say so first.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return v == nullptr || v[0] == '\0';
    };
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        std::snprintf(error, errorRoom, "DISPLAY and WAYLAND_DISPLAY are not set");
        return OpenResult::NoDisplay;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    chooseWindowClass();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::snprintf(error, errorRoom, "%s", SDL_GetError());
        return OpenResult::NoDisplay;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        std::snprintf(error, errorRoom, "SDL has only the \"%s\" video driver", driver ? driver : "");
        return OpenResult::NoDisplay;
    }
    const int32_t scale = options.scale;
    desk.window = SDL_CreateWindow("Barrowdeep", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kPanelH * scale, kPanelW * scale, SDL_WINDOW_RESIZABLE);
    if (desk.window == nullptr) {
        std::snprintf(error, errorRoom, "no window: %s", SDL_GetError());
        return OpenResult::WindowFailed;
    }
    SDL_SetWindowMinimumSize(desk.window, kPanelH, kPanelH);
    setWindowIcon(desk.window);
    desk.renderer = SDL_CreateRenderer(desk.window, -1, 0);
    if (desk.renderer == nullptr) desk.renderer = SDL_CreateRenderer(desk.window, -1, SDL_RENDERER_SOFTWARE);
    if (desk.renderer != nullptr) {
        desk.sideTexture = SDL_CreateTexture(desk.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                             kPanelH, kPanelW);
        desk.uprightTexture = SDL_CreateTexture(desk.renderer, SDL_PIXELFORMAT_RGB565,
                                                SDL_TEXTUREACCESS_STREAMING, kPanelW, kPanelH);
    }
    if (desk.renderer == nullptr || desk.sideTexture == nullptr || desk.uprightTexture == nullptr) {
        std::snprintf(error, errorRoom, "no renderer for the window: %s", SDL_GetError());
        return OpenResult::WindowFailed;
    }
    desk.raiseEvent.store(SDL_RegisterEvents(1));
    // Controllers are optional: without the subsystem the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
    }
    desk.displayOpen = 1;
    desk.inputOpen = 1;
    defaultSettings(desk.defaults);
    if (options.fullscreen) SDL_SetWindowFullscreen(desk.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
    return OpenResult::Open;
}

void watchGame(const Game* game) { desk.game = game; }

void watchScreens(Screens* screens) {
    desk.screens = screens;
    // The window shows a reversed screen turned over: the screens draw their text the other
    // way round so that it reads upright.
    if (screens != nullptr) screens->turnedOver = 1;
}

void useSettings(Settings* s, void (*changed)()) {
    desk.settings = s;
    desk.settingsChanged = changed;
}

void applySettings() {
    if (desk.window == nullptr) return;
    const bool full = (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full != (settings().fullscreen != 0))
        SDL_SetWindowFullscreen(desk.window, settings().fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    present();
}

void requestRaise(void*) {
    const Uint32 type = desk.raiseEvent.load();
    if (type == static_cast<Uint32>(-1)) return;
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    SDL_PushEvent(&e);  // safe from any thread, and wakes the loop's wait
}

void closeGameWindow() {
    closeControllers();
    if (desk.sideTexture != nullptr) SDL_DestroyTexture(desk.sideTexture);
    if (desk.uprightTexture != nullptr) SDL_DestroyTexture(desk.uprightTexture);
    if (desk.renderer != nullptr) SDL_DestroyRenderer(desk.renderer);
    if (desk.window != nullptr) SDL_DestroyWindow(desk.window);
    desk.sideTexture = desk.uprightTexture = nullptr;
    desk.renderer = nullptr;
    desk.window = nullptr;
    desk.displayOpen = 0;
    desk.inputOpen = 0;
    SDL_Quit();
}

}  // namespace shell

}  // namespace bd
