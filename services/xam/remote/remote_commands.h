// The remote-control commands and the state they leave for the pads and the
// renderer. One command line at a time is run by the reader thread; pads
// and the frame end read and take the results under RemoteMutex.
//
//   log [n]                 the renderer logs the next n frames (default 1)
//   shot name               the renderer saves its next frame as name
//   mesh                    the renderer captures one frame's draw data
//   peek address [count]    logs count guest words (hex address, default 4)
//   press a+start [ms]      holds buttons (lt/rt: triggers) for ms (120)
//   stick lx ly rx ry [ms]  holds the sticks (-1..1) for ms (300)
#pragma once
#include <cstdint>
#include <mutex>

#include "runtime/memory/srw_lock.h"
#include <string>
#include <string_view>

#include "services/xam/input/input_gamepad.h"

class RemoteChannel {
 public:
  // guest_base answers the host address of guest address 0 (for peek).
  using GuestBaseFn = const uint8_t* (*)();
  explicit RemoteChannel(GuestBaseFn guest_base) : guest_base_(guest_base) {}

  // Runs one command line (without its line feed) at now_ms.
  void RunLine(std::string_view line, uint64_t now_ms);

  // The held pad while now_ms is below the hold deadline; zero afterwards.
  XINPUT_GAMEPAD PadState(uint64_t now_ms);
  bool TakeMeshRequest();
  uint32_t TakeFrameLog();
  std::string TakeScreenshot();

 private:
  void Hold(const XINPUT_GAMEPAD& pad, uint64_t now_ms, int64_t ms);

  GuestBaseFn guest_base_;
  SrwMutex mutex_;  // RemoteMutex
  XINPUT_GAMEPAD pad_{};
  uint64_t hold_deadline_ = 0;
  bool mesh_request_ = false;
  uint32_t frame_log_ = 0;
  std::string screenshot_;
};

// A screenshot name becomes a file name: only letters, digits, '_' and '-'.
bool ScreenshotNameAllowed(std::string_view name);
