/*
 * Translates SDL's key codes, modifier bits and controller buttons into the platform's own
 * numbers. For a keyboard event keyEvents looks up the key, drops it when the table has none, and
 * otherwise pushes one event into the caller's queue. Nothing is remembered between calls, so a
 * result depends on the arguments alone.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/api/keys.h"

namespace bd::sdl {

int32_t keyFor(SDL_Keycode key) {
    // The range tests need both sides to number their keys in one unbroken run: SDLK_c is two past
    // SDLK_a and becomes KeyA + 2.
    if (key >= SDLK_a && key <= SDLK_z) return KeyA + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return Key0 + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return KeyF1 + (key - SDLK_F1);
    // SDL numbers the keypad from 1 to 9 and puts 0 after the 9, so the run starts at KeyPad0 + 1
    // and zero has its own case below. SDLK_KP_3 gives KeyPad0 + 3.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return KeyPad0 + 1 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_KP_0: return KeyPad0;
        case SDLK_KP_PERIOD: return KeyPadPeriod;
        case SDLK_LEFT: return KeyLeft;
        case SDLK_UP: return KeyUp;
        case SDLK_RIGHT: return KeyRight;
        case SDLK_DOWN: return KeyDown;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyEnter;
        case SDLK_SPACE: return KeySpace;
        case SDLK_BACKSPACE: return KeyBackspace;
        case SDLK_TAB: return KeyTab;
        case SDLK_ESCAPE: return KeyEscape;
        case SDLK_PAUSE: return KeyPause;
        case SDLK_PAGEUP: return KeyPageUp;
        case SDLK_PAGEDOWN: return KeyPageDown;
        case SDLK_END: return KeyEnd;
        case SDLK_HOME: return KeyHome;
        case SDLK_INSERT: return KeyInsert;
        case SDLK_DELETE: return KeyDelete;
        case SDLK_SEMICOLON: return KeySemicolon;
        case SDLK_EQUALS: return KeyEquals;
        case SDLK_COMMA: return KeyComma;
        case SDLK_MINUS: return KeyMinus;
        case SDLK_PERIOD: return KeyPeriod;
        case SDLK_SLASH:
        case SDLK_QUESTION: return KeySlash;
        case SDLK_BACKQUOTE: return KeyBackquote;
        case SDLK_LEFTBRACKET: return KeyLeftBracket;
        case SDLK_BACKSLASH: return KeyBackslash;
        case SDLK_RIGHTBRACKET: return KeyRightBracket;
        case SDLK_QUOTE: return KeyQuote;
        default: return KeyNone;
    }
}

int32_t modsFor(Uint16 mod, int repeat) {
    // Each KMOD mask covers the left and the right key. A held Ctrl on a repeated press gives
    // KeyCtrl | KeyRepeat.
    return ((mod & KMOD_SHIFT) ? KeyShift : 0) | ((mod & KMOD_CTRL) ? KeyCtrl : 0) | ((mod & KMOD_ALT) ? KeyAlt : 0) |
           (repeat ? KeyRepeat : 0);
}

int32_t padButtonFor(int button) {
    switch (button) {
        // The pad's four directions give the same codes that stickAxis pushes for the left stick.
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDown;
        case SDL_CONTROLLER_BUTTON_A: return PadA;
        case SDL_CONTROLLER_BUTTON_B: return PadB;
        case SDL_CONTROLLER_BUTTON_X: return PadX;
        case SDL_CONTROLLER_BUTTON_Y: return PadY;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_BACK: return PadBack;
        case SDL_CONTROLLER_BUTTON_START: return PadStart;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadRightStick;
        default: return PadNone;
    }
}

void keyEvents(const SDL_KeyboardEvent& e, shell::EventQueue& out) {
    const int32_t key = keyFor(e.keysym.sym);
    if (key == KeyNone) return;
    // A release carries no modifiers. A key held down arrives as further KeyDown events, told
    // apart only by KeyRepeat.
    if (e.type == SDL_KEYUP) out.push(EventKind::KeyUp, key);
    else out.push(EventKind::KeyDown, key, 0, 0, modsFor(e.keysym.mod, e.repeat));
}

}  // namespace bd::sdl
