// The game window on a thread of its own: created with the game's class and
// title, handed back to the device start, then the message loop until the
// process ends. Closing it ends the process; Alt+Enter and F11 switch
// between a window and borderless full screen.
#pragma once
#include <windows.h>

// Starts the window thread (detached) and waits until it has made the
// window; null when it could not.
HWND StartWindowThread();

// On the window thread only.
void SetFullScreen(HWND window, bool on);
bool IsFullScreen();
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
