// window_tool wait TITLE SECONDS: waits until a visible top-level window of
// that title exists (exit code 0) or the time is up (1).
// window_tool close TITLE: posts WM_CLOSE to it (0), or 1 when there is none.
// window_tool size TITLE WIDTH HEIGHT: gives it that outer size (0), or 1.
// window_tool client TITLE: prints the width and height of its client area.
// window_tool click TITLE X Y: a left click at that point of its client
//   area: the cursor is put there and the button pressed and released with
//   SendInput (SDL reads the global cursor, so posted mouse messages don't
//   reach it).
// window_tool type TITLE TEXT: posts WM_CHAR for each character of TEXT.
// window_tool key TITLE NAME: posts WM_KEYDOWN and WM_KEYUP of the key
//   Enter, Tab, Escape or Backspace, with its scan code.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

struct NamedKey {
  const wchar_t* name;
  WPARAM vk;
  unsigned scan;
};

const NamedKey kKeys[] = {
    {L"Enter", VK_RETURN, 0x1C}, {L"Tab", VK_TAB, 0x0F}, {L"Escape", VK_ESCAPE, 0x01}, {L"Backspace", VK_BACK, 0x0E}};

int Click(HWND w, int x, int y) {
  POINT p{x, y};
  if (!ClientToScreen(w, &p) || !SetCursorPos(p.x, p.y)) return 1;
  Sleep(100);  // the move is seen before the press
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  if (SendInput(1, &in[0], sizeof(INPUT)) != 1) return 1;
  Sleep(100);  // a press and release in one frame would still count, but not on every backend
  return SendInput(1, &in[1], sizeof(INPUT)) == 1 ? 0 : 1;
}

int Key(HWND w, const wchar_t* name) {
  for (const NamedKey& k : kKeys) {
    if (wcscmp(name, k.name) != 0) continue;
    const LPARAM down = 1 | (static_cast<LPARAM>(k.scan) << 16);
    const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
    if (!PostMessageW(w, WM_KEYDOWN, k.vk, down)) return 1;
    Sleep(100);
    return PostMessageW(w, WM_KEYUP, k.vk, up) ? 0 : 1;
  }
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const wchar_t* title = argv[2];
  if (wcscmp(argv[1], L"wait") == 0) {
    const DWORD limit_ms = (argc > 3 ? static_cast<DWORD>(_wtoi(argv[3])) : 60) * 1000;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limit_ms) {
      HWND w = FindWindowW(nullptr, title);
      if (w && IsWindowVisible(w)) return 0;
      Sleep(100);
    }
    return 1;
  }
  if (wcscmp(argv[1], L"close") == 0) {
    HWND w = FindWindowW(nullptr, title);
    if (!w) return 1;
    return PostMessageW(w, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (wcscmp(argv[1], L"size") == 0 && argc > 4) {
    HWND w = FindWindowW(nullptr, title);
    if (!w) return 1;
    return SetWindowPos(w, nullptr, 0, 0, _wtoi(argv[3]), _wtoi(argv[4]),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (wcscmp(argv[1], L"client") == 0) {
    HWND w = FindWindowW(nullptr, title);
    RECT r;
    if (!w || !GetClientRect(w, &r)) return 1;
    std::printf("%ld %ld\n", r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (wcscmp(argv[1], L"click") == 0 && argc > 4) {
    HWND w = FindWindowW(nullptr, title);
    return w ? Click(w, _wtoi(argv[3]), _wtoi(argv[4])) : 1;
  }
  if (wcscmp(argv[1], L"type") == 0 && argc > 3) {
    HWND w = FindWindowW(nullptr, title);
    if (!w) return 1;
    for (const wchar_t* c = argv[3]; *c; ++c) {
      if (!PostMessageW(w, WM_CHAR, *c, 1)) return 1;
    }
    return 0;
  }
  if (wcscmp(argv[1], L"key") == 0 && argc > 3) {
    HWND w = FindWindowW(nullptr, title);
    return w ? Key(w, argv[3]) : 1;
  }
  return 2;
}
