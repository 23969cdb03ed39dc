// The game window on its thread: the size from VOSK_WINDOW, the switch to
// full screen and back with Alt+Enter and F11 (auto-repeats ignored), and
// a start in full screen with VOSK_FULLSCREEN.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/video/window_thread.h"
#include "tests/support/log_capture.h"

namespace {

// A client rectangle has its left and top at 0, so right and bottom are the width and height.
SIZE ClientSize(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return {r.right, r.bottom};
}

// Builds the lparam of a key message: bit 29 is Alt held, bit 30 is the key already down, and the
// low word is a repeat count of 1. A held Alt+Enter gives 0x60000001.
LPARAM KeyBits(bool alt, bool repeat) { return (alt ? (1 << 29) : 0) | (repeat ? (1 << 30) : 0) | 1; }

// Runs in definition order: the full-screen state belongs to the process.
TEST(WindowThread, SizedByTheSettingAndSwitchedByKeys) {
  _putenv("VOSK_WINDOW=800");
  HWND w = StartWindowThread();
  // Cleared only after the start has returned, since the window thread reads the variable while
  // making the window.
  _putenv("VOSK_WINDOW=");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ClientSize(w).cx, 800);
  // The setting names a width only, so the height stays at its default.
  EXPECT_EQ(ClientSize(w).cy, 720);
  wchar_t cls[64] = {}, title[64] = {};
  GetClassNameW(w, cls, 64);
  GetWindowTextW(w, title, 64);
  EXPECT_STREQ(cls, L"VOSK12Recomp");
  EXPECT_STREQ(title, L"VOSK Zevezira 12 (recomp)");
  RECT before{};
  GetWindowRect(w, &before);

  testkit::LogCapture log;
  // SendMessageW returns after WindowProc has handled the message on the window's own thread, so
  // the state can be checked on the next line.
  SendMessageW(w, WM_SYSKEYDOWN, VK_RETURN, KeyBits(true, false));
  EXPECT_TRUE(IsFullScreen());
  RECT full{};
  GetWindowRect(w, &full);
  EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYSCREEN));
  SendMessageW(w, WM_SYSKEYDOWN, VK_RETURN, KeyBits(true, true));  // held: nothing
  EXPECT_TRUE(IsFullScreen());
  SendMessageW(w, WM_SYSKEYDOWN, VK_RETURN, KeyBits(true, false));
  EXPECT_FALSE(IsFullScreen());
  RECT after{};
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  SendMessageW(w, WM_KEYDOWN, VK_F11, KeyBits(false, false));
  // Were the repeat taken as a second press, it would switch straight back and the check below
  // would fail.
  SendMessageW(w, WM_KEYDOWN, VK_F11, KeyBits(false, true));
  EXPECT_TRUE(IsFullScreen());
  SendMessageW(w, WM_KEYDOWN, VK_F11, KeyBits(false, false));
  EXPECT_FALSE(IsFullScreen());
  // One round trip with Alt+Enter and one with F11.
  EXPECT_EQ(log.Count("host video: full screen"), 2u);
  EXPECT_EQ(log.Count("host video: in a window"), 2u);
  EXPECT_EQ(SendMessageW(w, WM_SYSCHAR, VK_RETURN, KeyBits(true, false)), 0);
  ShowWindow(w, SW_HIDE);
}

// Needs the test above to have ended in a window: with the flag still set, SetFullScreen would
// return at once and this new window would keep its windowed size.
TEST(WindowThread, StartsInFullScreenWhenAsked) {
  _putenv("VOSK_FULLSCREEN=1");
  HWND w = StartWindowThread();
  _putenv("VOSK_FULLSCREEN=");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsFullScreen());
  RECT full{};
  GetWindowRect(w, &full);
  EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
