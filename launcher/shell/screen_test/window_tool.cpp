// window_tool wait TITLE SECONDS: waits until a visible top-level window of
// that title exists (exit code 0) or the time is up (1).
// window_tool close TITLE: posts WM_CLOSE to it (0), or 1 when there is none.
// window_tool size TITLE WIDTH HEIGHT: gives it that outer size (0), or 1.
#include <windows.h>

#include <cwchar>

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
  return 2;
}
