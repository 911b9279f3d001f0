// The Windows game's window and sound: what main.cpp opens and closes around the game, beside
// the platform interface that the game itself calls.
#pragma once

#include <windows.h>

#include <cstdint>


namespace bd::win32 {

// The window class and the window title: a later start finds the running game by both.
inline constexpr wchar_t kWindowName[] = L"Barrowdeep";

// A running game's window, brought to the front (restored when minimised). 1 when one was
// found.
int raiseRunningCopy();

// Registers the class and opens the window (black until the first frame), its client area
// `scale` times the landscape picture, on the whole screen at once with `fullScreen`. 0 with one
// line of reason in `error` on failure.
int openGameWindow(HINSTANCE instance, int showMode, int32_t scale, int32_t fullScreen, char* error, int room);

// A line for the player that does not stop the game: on stderr, when the game has one (a
// program of the windows subsystem started from Explorer has none).
void writeNotice(const char* line);

// Destroys the window.
void closeGameWindow();

// With `muted` the wave output opens no device but takes the same time for every block.
// Without a device the output is muted all the same, after a one-line notice.
void setAudioMuted(bool muted);
// No sound device could be opened: the game plays without sound.
bool audioHasNoDevice();

}  // namespace bd::win32
