// The desktop layer on SDL2: clock, window events handed over as the platform's keys, buttons
// and pen, and the panel shown in a window as the game's view says.
#include <SDL.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/api/keys.h"
#include "platform/api/platform.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/shell_view.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_shell.h"
#include "platform/sdl/window_icon.h"

namespace bd {

namespace {

using shell::PictureRect;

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

    shell::PanelMemory panel;
    PictureRect rect{0, 0, 0, 0};
    PanelView view{};                        // as the game last handed it over
    shell::EventQueue events;
    shell::PenTap pen;

    int32_t stickDown[4] = {};               // left, up, right, down of the left stick
    SDL_GameController* controllers[8] = {};
};

Desktop desk;

volatile std::sig_atomic_t stopSignalSeen = 0;
int32_t stopKeyPushed = 0;

void onStopSignal(int sig) {
    if (stopSignalSeen != 0) _exit(128 + sig);  // asked twice: the clean way is stuck somewhere
    stopSignalSeen = sig;
}

// One axis of the left stick as two opposite directions of the pad.
void stickAxis(int value, int negative, int positive) {
    constexpr int32_t kButtons[4] = {PadLeft, PadUp, PadRight, PadDown};
    for (int side : {negative, positive}) {
        int32_t& down = desk.stickDown[side];
        const int32_t along = side == negative ? -value : value;
        if (!down && along > kStickPress) {
            down = 1;
            desk.events.push(EventKind::ButtonDown, kButtons[side]);
        } else if (down && along < kStickRelease) {
            down = 0;
            desk.events.push(EventKind::ButtonUp, kButtons[side]);
        }
    }
}

void present() {
    if (desk.renderer == nullptr) return;
    SDL_SetRenderDrawColor(desk.renderer, 0, 0, 0, 255);
    SDL_RenderClear(desk.renderer);
    if (desk.panel.shownOnce) {
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(desk.renderer, &outW, &outH);
        const ViewTurn turn = desk.panel.turn;
        const int32_t w = shell::viewWidth(turn), h = shell::viewHeight(turn);
        desk.rect = desk.view.scaling == 1 ? shell::fitPictureAnySize(outW, outH, w, h) : shell::fitPicture(outW, outH, w, h);
        SDL_Texture* tex = turn == ViewTurn::Portrait ? desk.uprightTexture : desk.sideTexture;
        SDL_UpdateTexture(tex, nullptr, desk.panel.view, w * static_cast<int>(sizeof(uint16_t)));
        SDL_Rect dst{desk.rect.x, desk.rect.y, desk.rect.w, desk.rect.h};
        SDL_RenderCopy(desk.renderer, tex, nullptr, &dst);
    }
    SDL_RenderPresent(desk.renderer);
}

// The panel as it stands, turned upright for the player.
void showPanel() {
    // A level standing still shows the same picture frame after frame: the window keeps it.
    if (desk.panel.refresh(desk.view.turn)) present();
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

// Turns one SDL event into the platform's events (none for most).
void translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            desk.events.push(EventKind::Close, 0);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            sdl::keyEvents(e.key, desk.events);
            return;
        case SDL_MOUSEBUTTONDOWN: {
            const bool right = e.button.button == SDL_BUTTON_RIGHT;
            if ((e.button.button != SDL_BUTTON_LEFT && !right) || !desk.panel.shownOnce) return;
            int32_t x = e.button.x, y = e.button.y, penX = 0, penY = 0;
            toOutput(x, y);
            // A click on the black border is no tap on the screen.
            if (!shell::windowToPen(desk.panel.turn, desk.rect, x, y, penX, penY)) return;
            // The right button is the editor's own (it clears); only the left one taps.
            if (!right) desk.pen.press(desk.view.frames);
            desk.events.push(EventKind::PenDown, right ? 3 : 0, penX, penY);
            return;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_RIGHT) desk.events.push(EventKind::PenUp, 3);
            if (e.button.button != SDL_BUTTON_LEFT) return;
            if (desk.pen.release(desk.view.frames)) desk.events.push(EventKind::PenUp, 0);
            return;
        case SDL_MOUSEMOTION: {
            // A drag (for the editor): where the pen is while a button is held.
            if ((e.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) == 0 || !desk.panel.shownOnce) return;
            int32_t x = e.motion.x, y = e.motion.y, penX = 0, penY = 0;
            toOutput(x, y);
            if (shell::windowToPen(desk.panel.turn, desk.rect, x, y, penX, penY))
                desk.events.push(EventKind::PenMove, (e.motion.state & SDL_BUTTON_LMASK) ? 0 : 3, penX, penY);
            return;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.y != 0) desk.events.push(EventKind::Wheel, 0, 0, e.wheel.y > 0 ? 1 : -1);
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
            // Whatever it held comes up.
            for (int32_t b = PadLeft; b < kPadButtonCount; ++b) desk.events.push(EventKind::ButtonUp, b);
            for (int32_t& down : desk.stickDown) down = 0;
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int32_t button = sdl::padButtonFor(e.cbutton.button);
            if (button != PadNone)
                desk.events.push(e.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::ButtonDown : EventKind::ButtonUp, button);
            return;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickAxis(e.caxis.value, 0, 2);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickAxis(e.caxis.value, 1, 3);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                present();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) desk.events.push(EventKind::FocusLost, 0);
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
        // A signal to end closes the game as the window's close box does.
        stopKeyPushed = 1;
        desk.events.push(EventKind::Close, 0);
    }
    if (desk.pen.releaseDue(desk.view.frames)) desk.events.push(EventKind::PenUp, 0);
    SDL_Event e;
    while (desk.events.count == 0 && SDL_PollEvent(&e)) translate(e);
    if (desk.events.pop(event)) return 1;
    if (desk.quitPosted) {
        // The quit event comes after everything that was already waiting.
        event = PlatformEvent{EventKind::Quit, 0, 0, 0, 0};
        return 1;
    }
    return 0;
}

void platformWaitEvent(uint32_t ms) {
    if (desk.panel.directWritten && desk.displayOpen) showPanel();
    if (desk.events.count > 0 || desk.quitPosted) return;
    SDL_WaitEventTimeout(nullptr, ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(ms));
}

int platformSetClipboard(const char* text) { return SDL_SetClipboardText(text) == 0 ? 1 : 0; }

int platformGetClipboard(char* out, size_t room) {
    if (room == 0 || !SDL_HasClipboardText()) return 0;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return 0;
    const int got = text[0] != '\0' ? 1 : 0;
    std::snprintf(out, room, "%s", text);
    SDL_free(text);
    return got;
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

void platformShowView(const PanelView& view) {
    const bool newNotice = view.notices != desk.view.notices && view.notices > 0;
    const bool newTitle = std::strcmp(view.title, desk.view.title) != 0;
    const bool refit = view.scaling != desk.view.scaling;
    desk.view = view;
    if (newNotice) std::fprintf(stderr, "barrowdeep: %s\n", view.notice);
    if (desk.window == nullptr) return;
    if (newTitle) SDL_SetWindowTitle(desk.window, view.title);
    const bool full = (SDL_GetWindowFlags(desk.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full != (view.fullscreen != 0)) SDL_SetWindowFullscreen(desk.window, view.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (refit || full != (view.fullscreen != 0)) present();
}

void platformSetPanelLayout(PanelLayout layout) { desk.panel.layout = layout; }

uint8_t* platformBeginDraw() { return desk.panel.beginDraw(desk.displayOpen); }

void platformEndDraw() {
    if (!desk.displayOpen) return;
    showPanel();
}

// Written without begin and end: the window shows it before the loop next waits.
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

void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait in progress returns, and the game looks at the flag
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);  // the terminal was closed: the game ends as for SIGTERM
    // SDL would put its own in their place, which only a running event loop notices.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

int stopSignal() { return static_cast<int>(stopSignalSeen); }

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
    // As small as the landscape picture at 1x: the portrait pictures shrink to fit it.
    SDL_SetWindowMinimumSize(desk.window, kPanelH, kPanelW);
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
    desk.view.fullscreen = options.fullscreen;
    std::snprintf(desk.view.title, sizeof desk.view.title, "Barrowdeep");
    if (options.fullscreen) SDL_SetWindowFullscreen(desk.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    present();
    return OpenResult::Open;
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
