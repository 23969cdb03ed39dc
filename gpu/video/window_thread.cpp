/*
 * Makes the game's window on a detached thread and runs its messages there, because Windows
 * delivers them to the thread that created the window. StartWindowThread blocks on a hand-off
 * until that thread has stored the handle, or null on failure. After that, key presses travel
 * through the message loop to WindowProc, which calls SetFullScreen. The full-screen flag and the
 * saved rectangle carry over from one switch to the next and have no lock, so switches belong on
 * the window thread.
 */
#include "gpu/video/window_thread.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "gpu/video/game_video.h"
#include "gpu/video/video_settings.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "services/fs/transfers_in_progress.h"

namespace {
// ready is kept apart from window because null is a real answer: from the handle alone the waiter
// couldn't tell a failed creation from one still under way.
struct WindowHandOff {
  std::mutex mutex;
  std::condition_variable ready_signal;
  HWND window = nullptr;
  bool ready = false;
};

// Touched on the window thread only.
bool g_full_screen = false;
// The window's outer rectangle in screen coordinates, taken at the last switch to full screen and
// used to go back.
RECT g_saved_rect{};

HWND MakeWindow() {
  const GameVideo& game = ThisGameVideo();
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = game.window_class;
  RegisterClassW(&wc);  // a class left from an earlier start is fine
  int width = 1280, height = 720;
  ParseWindowSize(std::getenv("VOSK_WINDOW"), &width, &height);
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowExW(0, game.window_class, game.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return nullptr;
  // The frame may differ from what AdjustWindowRect said: make the client
  // area exactly width x height.
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  // Adds what the client area lacks to the outer size. If 1280x720 was wanted and an outer
  // 1296x739 gave a client area of 1276x700, the new outer size is 1300x759.
  SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) + (width - client.right),
               (outer.bottom - outer.top) + (height - client.bottom), SWP_NOMOVE | SWP_NOZORDER);
  // Here the window is shown behind the others without taking the focus, and VOSK_FULLSCREEN isn't
  // looked at.
  if (std::getenv("VOSK_REMOTE") != nullptr) {
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    const char* full = std::getenv("VOSK_FULLSCREEN");
    // Only the first character counts, so "true" doesn't switch. This runs before the handle is
    // handed over, so the caller gets a window already at its final size.
    if (full != nullptr && full[0] == '1') SetFullScreen(window, true);
  }
  return window;
}

void WindowThread(WindowHandOff* hand_off) {
  RegisterThread("window");
  HWND window = MakeWindow();
  {
    std::lock_guard<std::mutex> lock(hand_off->mutex);
    hand_off->window = window;
    hand_off->ready = true;
  }
  hand_off->ready_signal.notify_all();  // hand_off belongs to the waiter from here on
  if (!window) return;
  MSG message;
  // GetMessageW answers 0 for WM_QUIT and -1 for an error; testing for non-zero would dispatch a
  // message that was never filled in.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
}  // namespace

HWND StartWindowThread() {
  WindowHandOff hand_off;
  std::thread(WindowThread, &hand_off).detach();
  std::unique_lock<std::mutex> lock(hand_off.mutex);
  // The condition covers a window thread that finished before this wait began, and wake-ups
  // without a signal.
  hand_off.ready_signal.wait(lock, [&] { return hand_off.ready; });
  return hand_off.window;
}

bool IsFullScreen() { return g_full_screen; }

void SetFullScreen(HWND window, bool on) {
  // More than a shortcut: a second switch on would save the full-screen rectangle over the
  // windowed one, and the way back would be lost.
  if (on == g_full_screen) return;
  if (on) {
    GetWindowRect(window, &g_saved_rect);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& m = info.rcMonitor;
    // The monitor's own origin is used because it isn't (0, 0) on every monitor. SWP_FRAMECHANGED
    // makes the new style take effect on the frame.
    SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, WS_VISIBLE | WS_OVERLAPPEDWINDOW);
    const RECT& r = g_saved_rect;
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  g_full_screen = on;
  Log("host video: %s", on ? "full screen" : "in a window");
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool repeat = (lparam & (1 << 30)) != 0;
  switch (message) {
    case WM_CLOSE:
      // A save being written gets its bounded time to finish, as with the quit prompt.
      Log("host video: window closed, exiting");
      WaitForFileTransfers(3000);
      EndProcess(0);
    case WM_SYSKEYDOWN:
      // Bit 29 means Alt is held. Repeats are swallowed too, while other system keys, such as
      // Alt+F4, go on to DefWindowProcW.
      if (wparam == VK_RETURN && (lparam & (1 << 29)) != 0) {
        if (!repeat) SetFullScreen(window, !g_full_screen);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wparam == VK_F11) {
        if (!repeat) SetFullScreen(window, !g_full_screen);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (wparam == VK_RETURN) return 0;  // no beep for Alt+Enter
      break;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && g_full_screen) {
        // Hides the pointer over the picture; returning 1 keeps the default handling from setting
        // it again.
        SetCursor(nullptr);
        return 1;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
