/*
 * Loads icon resource 1 at 48 and 16 pixels and hands both to the Win32 window behind an SDL
 * window.
 */
#include "launcher/shell/ui/window_icon.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

void SetWindowIcons(SDL_Window* window) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  HANDLE big = LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, 48, 48, 0);
  HANDLE small = LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0);
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the version is filled in first.
  SDL_VERSION(&info.version);
  HWND hwnd = nullptr;
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS) {
    hwnd = info.info.win.window;
  }
  // Both icons are set or neither; once sent they must stay alive, as the window goes on using
  // them.
  if (big && small && hwnd) {
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return;
  }
  if (big) DestroyIcon(static_cast<HICON>(big));
  if (small) DestroyIcon(static_cast<HICON>(small));
}
