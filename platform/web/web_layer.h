// What the browser layer's files share beside platform/platform.h.
#pragma once

#include <cstdint>

#include "world/state.h"

namespace bd {
struct Screens;
struct Settings;
}  // namespace bd

namespace bd::web {

// The game whose phase and screen turn the canvas follows.
void watchGame(const Game* game);

// The player's screens: an open one is shown landscape, and a key the settings screen waits for
// goes to it.
void watchScreens(Screens* screens);

// The settings the keys and the picture's fit follow (nullptr: the defaults); `changed` is
// called when the page changes one (the fit).
void useSettings(Settings* settings, void (*changed)());

// Events wait in the queue for the loop.
int hasPendingEvents();

// What the loop last asked to wait, in milliseconds.
uint32_t lastWaitMs();

}  // namespace bd::web
