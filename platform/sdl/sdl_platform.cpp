// The desktop layer on SDL2: clock, window events as the handheld's key and stylus messages,
// and the panel shown in a window as the player sees it.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop_input.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/shell_view.h"

namespace bd {

namespace {

using shell::Arrow;
using shell::PictureRect;
using shell::ViewTurn;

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
    const Game* game = nullptr;

    shell::PanelView panel;
    PictureRect rect{0, 0, 0, 0};
    shell::EventQueue events;  // made from one SDL event

    // The code each pressed key or button went down with, so its release matches even when the
    // screen was reversed meanwhile.
    int32_t keyCode[SDL_NUM_SCANCODES] = {};
    int32_t buttonCode[SDL_CONTROLLER_BUTTON_MAX] = {};
    int32_t stickCode[4] = {};               // left, up, right, down
    SDL_GameController* controllers[8] = {};
    shell::PenTap pen;
};

Desktop desk;

int32_t screenFlipped() { return desk.game != nullptr ? desk.game->screenFlipped : 0; }
int32_t frameCount() { return desk.game != nullptr ? desk.game->loop.frameCount : 0; }

// The handheld's code for a desktop key; 0 for keys the game does not use.
int32_t codeForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return shell::padKeyForArrow(Arrow::Left, screenFlipped());
        case SDLK_UP: return shell::padKeyForArrow(Arrow::Up, screenFlipped());
        case SDLK_RIGHT: return shell::padKeyForArrow(Arrow::Right, screenFlipped());
        case SDLK_DOWN: return shell::padKeyForArrow(Arrow::Down, screenFlipped());
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: return shell::kKeyLeavePicture;
        case SDLK_p:
        case SDLK_PAGEUP: return shell::kKeyPrevLevel;
        case SDLK_n:
        case SDLK_PAGEDOWN: return shell::kKeyNextLevel;
        case SDLK_r:
        case SDLK_BACKSPACE: return shell::kKeyRestart;
        case SDLK_ESCAPE: return shell::kKeyExit;
        default: return 0;
    }
}

int32_t codeForButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return shell::padKeyForArrow(Arrow::Left, screenFlipped());
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return shell::padKeyForArrow(Arrow::Up, screenFlipped());
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return shell::padKeyForArrow(Arrow::Right, screenFlipped());
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return shell::padKeyForArrow(Arrow::Down, screenFlipped());
        case SDL_CONTROLLER_BUTTON_A: return shell::kKeyLeavePicture;
        case SDL_CONTROLLER_BUTTON_B: return shell::kKeyRestart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return shell::kKeyPrevLevel;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return shell::kKeyNextLevel;
        case SDL_CONTROLLER_BUTTON_BACK: return shell::kKeyExit;
        default: return 0;
    }
}

void press(int32_t& held, int32_t code) { shell::pressKey(desk.events, held, code); }
void release(int32_t& held) { shell::releaseKey(desk.events, held); }

// One axis of the left stick as two opposite arrows.
void stickAxis(int value, int negative, int positive) {
    Arrow arrows[4] = {Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down};
    for (int side : {negative, positive}) {
        int32_t& held = desk.stickCode[side];
        int32_t along = side == negative ? -value : value;
        if (held == 0 && along > kStickPress) press(held, shell::padKeyForArrow(arrows[side], screenFlipped()));
        else if (held != 0 && along < kStickRelease) release(held);
    }
}

void present() {
    if (desk.renderer == nullptr) return;
    SDL_SetRenderDrawColor(desk.renderer, 0, 0, 0, 255);
    SDL_RenderClear(desk.renderer);
    if (desk.panel.shownOnce) {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(desk.renderer, &outW, &outH);
        const int32_t w = shell::viewWidth(desk.panel.turn), h = shell::viewHeight(desk.panel.turn);
        desk.rect = shell::fitPicture(outW, outH, w, h);
        SDL_Texture* tex = desk.panel.turn == ViewTurn::Portrait ? desk.uprightTexture : desk.sideTexture;
        SDL_UpdateTexture(tex, nullptr, desk.panel.view, w * static_cast<int>(sizeof(uint16_t)));
        SDL_Rect dst{desk.rect.x, desk.rect.y, desk.rect.w, desk.rect.h};
        SDL_RenderCopy(desk.renderer, tex, nullptr, &dst);
    }
    SDL_RenderPresent(desk.renderer);
}

// The panel as it stands, turned upright for the player.
void showPanel() {
    // A level standing still shows the same picture frame after frame: the window keeps it.
    if (desk.panel.refresh(desk.game)) present();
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
            desk.events.push(EventKind::KeyDown, shell::kKeyExit);
            return;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                if (!e.key.repeat) {
                    bool full = (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_FULLSCREEN) != 0;
                    SDL_SetWindowFullscreen(desk.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                return;
            }
            press(desk.keyCode[e.key.keysym.scancode], codeForKey(e.key.keysym.sym));
            return;
        case SDL_KEYUP:
            release(desk.keyCode[e.key.keysym.scancode]);
            return;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.button != SDL_BUTTON_LEFT || !desk.panel.shownOnce) return;
            int32_t x = e.button.x, y = e.button.y, penX = 0, penY = 0;
            toOutput(x, y);
            // A click on the black border is no tap on the screen.
            if (!shell::windowToPen(desk.panel.turn, desk.rect, x, y, penX, penY)) return;
            desk.pen.press(desk.events, frameCount(), penX, penY);
            return;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) desk.pen.release(desk.events, frameCount());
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
    desk.pen.releaseWhenSeen(desk.events, frameCount());
    SDL_Event e;
    while (desk.events.count == 0 && SDL_PollEvent(&e)) translate(e);
    if (desk.events.pop(event)) return 1;
    if (desk.quitPosted) {
        // The quit event comes after everything that was already waiting.
        event = PlatformEvent{EventKind::Quit, 0, 0, 0};
        return 1;
    }
    return 0;
}

void platformWaitEvent(uint32_t ms) {
    if (desk.panel.directWritten && desk.displayOpen) showPanel();
    if (desk.events.count > 0 || desk.quitPosted) return;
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

void platformSetPanelLayout(PanelLayout layout) { desk.panel.layout = layout; }

uint8_t* platformBeginDraw() { return desk.panel.beginDraw(desk.displayOpen); }

void platformEndDraw() {
    if (!desk.displayOpen) return;
    showPanel();
}

uint8_t* platformDirectPanelBase() { return desk.panel.directBase(desk.displayOpen); }

int platformReadPanel(uint16_t* out) {
    desk.panel.read(out);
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
    present();
    return OpenResult::Open;
}

void watchGame(const Game* game) { desk.game = game; }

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
