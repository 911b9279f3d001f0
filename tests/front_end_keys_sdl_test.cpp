// The three front ends hand over the same keys: one key stroke, as SDL, the Windows keyboard and
// the page each deliver it, becomes the same events, and the game's one input map gives those
// events their meaning (the replay's speed keys and Ctrl+Shift+Z included, on every front end).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/controls.h"
#include "game/game.h"
#include "game/input_map.h"
#include "game/screens.h"
#include "game/window.h"
#include "platform/api/keys.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/web/web_input.h"
#include "platform/win32/win32_keys.h"
#include "world/datafolder.h"

namespace bd {
namespace {

struct Stroke {
    const char* name;
    SDL_Keycode sdlKey;
    uint32_t vk;         // the Windows keyboard's code, which the page sends too
    int32_t mods;        // KeyShift, KeyCtrl
    int32_t code;        // what the game is handed under the default settings
};

std::string text(const PlatformEvent& e) {
    const char* kind = e.kind == EventKind::KeyDown ? "down" : e.kind == EventKind::KeyUp ? "up" : "other";
    return std::string(kind) + " " + std::to_string(e.key) + " mods " + std::to_string(e.mods);
}

std::vector<std::string> drain(shell::EventQueue& q) {
    std::vector<std::string> out;
    PlatformEvent e{};
    while (q.pop(e)) out.push_back(text(e));
    return out;
}

std::vector<std::string> drain(web::EventQueue& q) {
    std::vector<std::string> out;
    PlatformEvent e{};
    // The page's queue holds a quick release back for one empty answer: ask again after it.
    for (int tries = 0; tries < 4; ++tries)
        while (web::popEvent(q, e)) out.push_back(text(e));
    return out;
}

Uint16 sdlMods(int32_t mods) {
    return static_cast<Uint16>(((mods & KeyShift) ? KMOD_LSHIFT : 0) | ((mods & KeyCtrl) ? KMOD_LCTRL : 0));
}

// A press, a repeat of it, and its release, on each front end.
void strike(const Stroke& s, shell::EventQueue& sdlOut, shell::EventQueue& winOut, web::EventQueue& webOut,
            web::Sources& sources) {
    SDL_KeyboardEvent e{};
    e.keysym.sym = s.sdlKey;
    e.keysym.mod = sdlMods(s.mods);
    for (int repeat : {0, 1}) {
        e.type = SDL_KEYDOWN;
        e.repeat = static_cast<Uint8>(repeat);
        sdl::keyEvents(e, sdlOut);
        win32::keyMessageEvents(win32::KeyMessage::Down, s.vk, repeat ? 1u << 30 : 0u, s.mods, winOut);
        web::keyFromPage(webOut, sources, 3, static_cast<int32_t>(s.vk), repeat ? 2 : 1, s.mods, true);
    }
    e.type = SDL_KEYUP;
    e.repeat = 0;
    sdl::keyEvents(e, sdlOut);
    win32::keyMessageEvents(win32::KeyMessage::Up, s.vk, 0xC0000000u, s.mods, winOut);
    web::keyFromPage(webOut, sources, 3, 0, 0, 0, true);
}

const Stroke kStrokes[] = {
    {"left arrow", SDLK_LEFT, 37, 0, 38},
    {"right arrow", SDLK_RIGHT, 39, 0, 40},
    {"up arrow", SDLK_UP, 38, 0, 39},
    {"down arrow", SDLK_DOWN, 40, 0, 37},
    {"Enter", SDLK_RETURN, 13, 0, kKeyLeavePicture},
    {"Escape", SDLK_ESCAPE, 27, 0, kKeyBack},
    {"Ctrl+Q", SDLK_q, 'Q', KeyCtrl, kExitKey},
    {"1", SDLK_1, '1', 0, kKeyWatchSpeed1},
    {"2", SDLK_2, '2', 0, kKeyWatchSpeed2},
    {"4", SDLK_4, '4', 0, kKeyWatchSpeed4},
    {"8", SDLK_8, '8', 0, kKeyWatchSpeed8},
    {"full stop", SDLK_PERIOD, 190, 0, kKeyWatchStep},
    {"number pad 1", SDLK_KP_1, 97, 0, kKeyWatchSpeed1},
    {"number pad full stop", SDLK_KP_PERIOD, 110, 0, kKeyWatchStep},
    {"Ctrl+Z", SDLK_z, 'Z', KeyCtrl, kKeyUndo},
    {"Ctrl+Y", SDLK_y, 'Y', KeyCtrl, kKeyRedo},
    {"Ctrl+Shift+Z", SDLK_z, 'Z', KeyCtrl | KeyShift, kKeyRedo},
    {"Delete", SDLK_DELETE, 46, 0, 46},
    {"F1", SDLK_F1, 112, 0, kKeyHelp},
    {"Tab", SDLK_TAB, 9, 0, kKeyWholeMap},
};

TEST(FrontEndKeys, EveryFrontEndHandsOverTheSameEventsForAKeyStroke) {
    for (const Stroke& s : kStrokes) {
        shell::EventQueue sdlOut, winOut;
        web::EventQueue webOut{};
        web::Sources sources{};
        strike(s, sdlOut, winOut, webOut, sources);
        const std::vector<std::string> seen = drain(sdlOut);
        EXPECT_EQ(seen.size(), 3u) << s.name;
        EXPECT_EQ(drain(winOut), seen) << s.name << ": Windows";
        EXPECT_EQ(drain(webOut), seen) << s.name << ": the page";
    }
}

TEST(FrontEndKeys, TheInputMapGivesEachStrokeOneMeaningEverywhere) {
    for (const Stroke& s : kStrokes) {
        // Through the game's window, as the loop hands it the events of one front end.
        auto game = std::make_unique<Game>();
        auto data = std::make_unique<GameData>();
        data->quitSequenceDone = 1;  // the exit key only marks the quit request here
        shell::EventQueue sdlOut;
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.keysym.sym = s.sdlKey;
        e.keysym.mod = sdlMods(s.mods);
        sdl::keyEvents(e, sdlOut);
        PlatformEvent event{};
        ASSERT_TRUE(sdlOut.pop(event)) << s.name;
        gameWindowEvent(*game, *data, event);
        EXPECT_TRUE(game->input.keyPressed[s.code]) << s.name << " gives " << s.code;
        int pressed = 0;
        for (int k = 0; k < 256; ++k) pressed += game->input.keyPressed[k];
        EXPECT_EQ(pressed, 1) << s.name;
        // Its release lets go of the code it went down with.
        e.type = SDL_KEYUP;
        sdl::keyEvents(e, sdlOut);
        ASSERT_TRUE(sdlOut.pop(event)) << s.name;
        gameWindowEvent(*game, *data, event);
        EXPECT_FALSE(game->input.keyHeld[s.code]) << s.name;
    }
    quitRequested = 0;
}

TEST(FrontEndKeys, AltKeysAreTheSystemsButAltEnterTakesTheWholeScreen) {
    shell::EventQueue winOut;
    EXPECT_EQ(win32::keyMessageEvents(win32::KeyMessage::SysDown, 115 /* F4 */, 1u << 29, 0, winOut), 0);
    EXPECT_EQ(winOut.count, 0);
    EXPECT_EQ(win32::keyMessageEvents(win32::KeyMessage::SysDown, 13, 1u << 29, 0, winOut), 1);
    shell::EventQueue sdlOut;
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.sym = SDLK_RETURN;
    e.keysym.mod = KMOD_LALT;
    sdl::keyEvents(e, sdlOut);
    EXPECT_EQ(drain(sdlOut), drain(winOut));
    EXPECT_TRUE(isFullscreenKey(KeyEnter, KeyAlt));
    EXPECT_TRUE(isFullscreenKey(KeyF11, 0));
    Settings s;
    defaultSettings(s);
    EXPECT_EQ(codeForDesktopKey(s, KeyA + ('R' - 'A'), KeyAlt), 0) << "with Alt a key means nothing";
}

TEST(FrontEndKeys, ControllerButtonsAreTheSameOnTheDesktopAndThePage) {
    const struct {
        int sdlButton;
        int32_t control;
        int32_t code;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, web::ControlLeft, 38},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, web::ControlUp, 39},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, web::ControlRight, 40},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, web::ControlDown, 37},
        {SDL_CONTROLLER_BUTTON_A, web::ControlLeavePicture, kKeyLeavePicture},
        {SDL_CONTROLLER_BUTTON_B, web::ControlRestart, kKeyRestart},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, web::ControlPrevLevel, kKeyPrevLevel},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, web::ControlNextLevel, kKeyNextLevel},
        {SDL_CONTROLLER_BUTTON_BACK, web::ControlExit, kExitKey},
        {SDL_CONTROLLER_BUTTON_X, web::ControlUndo, kKeyUndo},
        {SDL_CONTROLLER_BUTTON_START, web::ControlLevelList, kKeyLevelList},
        {SDL_CONTROLLER_BUTTON_Y, web::ControlRedo, kKeyRedo},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, web::ControlHint, kKeyHint},
    };
    for (const auto& c : cases) {
        const int32_t button = sdl::padButtonFor(c.sdlButton);
        EXPECT_EQ(button, web::padButtonForControl(c.control)) << c.sdlButton;
        EXPECT_EQ(codeForPadButton(button), c.code) << c.sdlButton;
    }
}

}  // namespace
}  // namespace bd
