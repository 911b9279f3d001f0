#include "game/window.h"

#include "audio/wave_output.h"
#include "game/player_files.h"
#include "game/screens.h"
#include "world/datafolder.h"

namespace bd {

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

void gameWindowEvent(Game& game, GameData& data, const PlatformEvent& event) {
    InputState& in = game.input;
    switch (event.kind) {
        case EventKind::KeyDown: {
            int code = event.key & 0xFF;
            in.keyPressed[code] = 1;
            in.keyHeld[code] = 1;
            if (code == kExitKey) quitRequested = 1;
            break;
        }
        case EventKind::KeyUp: {
            int code = event.key & 0xFF;
            in.keyPressed[code] = 0;
            in.keyHeld[code] = 0;
            break;
        }
        case EventKind::PenDown:
            in.stylusDown = 1;
            in.stylusX = event.x & 0xFFFF;
            in.stylusY = event.y & 0xFFFF;
            break;
        case EventKind::PenUp:
            in.stylusDown = 0;
            break;
        case EventKind::FocusLost:
            // Only the player's screens care: a level in play pauses.
            if (data.screens != nullptr) screensFocusLost(game, *data.screens);
            return;
        default:
            return;
    }
    if (quitRequested && !data.quitSequenceDone) runQuitSequence(game, data);
}

}  // namespace bd
