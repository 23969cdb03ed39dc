// The quit prompt of the host programs: holding BACK (or Esc) for 900 ms on
// the game's main menu opens a prompt over the picture; A quits to the
// launcher (exit code 0), B closes it.
//
// The present draws the prompt: each frame it asks QuitPromptIsOpen and,
// while open, draws the 640 x 200 RGBA picture of QuitPromptOverlay over the
// frame (instead of its plain copy path).
#pragma once
#include <cstdint>

#include "services/xam/input/input_gamepad.h"

// The game's main-menu title routine ran (atomic; takes no lock).
void QuitPromptMainMenuSeen();
// Whether the prompt is open (under QuitPromptMutex). GPU thread.
bool QuitPromptIsOpen();
// Sees every merged pad-0 state; true: the caller hides the whole state.
bool QuitPromptFilter(XINPUT_GAMEPAD& state);
// The prompt's picture: writes 640 and 200 and returns width * height * 4
// bytes (R, G, B, A rows top to bottom), drawn on the first call; all zero
// (transparent) when the drawing surface could not be made. GPU thread.
const uint8_t* QuitPromptOverlay(uint32_t* width, uint32_t* height);
// Logs "quit prompt: the player quit from the main menu", waits a bounded
// time for file transfers in progress, and ends the process with code 0.
[[noreturn]] void QuitToLauncher();
