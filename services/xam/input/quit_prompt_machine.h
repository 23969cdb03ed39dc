// The quit prompt's state machine: a BACK hold of 900 ms on pad 0 that
// starts within 500 ms of a main-menu stamp opens the prompt; while it is
// open the game sees an empty pad 0, a new press of A quits and B closes it.
// A BACK released before the hold time is over is shown to the game for
// 200 ms after the release.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "runtime/memory/srw_lock.h"

#include "services/xam/input/input_gamepad.h"

class QuitPromptMachine {
 public:
  // quit runs when A is pressed while the prompt is open (with the prompt's
  // mutex held); the host's action never returns.
  using QuitAction = void (*)();
  explicit QuitPromptMachine(QuitAction quit) : quit_(quit) {}

  // The game's main menu was drawn at now_ms (no lock; atomic).
  void MainMenuSeen(uint64_t now_ms) { stamp_.exchange(now_ms); }
  bool IsOpen();
  // Sees one merged pad-0 state at now_ms; may take buttons away or add a
  // replayed BACK. True: the caller hides the whole state.
  bool Filter(XINPUT_GAMEPAD& state, uint64_t now_ms);

  static constexpr uint64_t kStampWindowMs = 500;
  static constexpr uint64_t kHoldMs = 900;
  static constexpr uint64_t kReplayMs = 200;

 private:
  QuitAction quit_;
  SrwMutex mutex_;  // QuitPromptMutex
  bool open_ = false;
  uint16_t previous_buttons_ = 0;
  bool swallow_ = false;
  bool holding_ = false;
  uint64_t hold_start_ = 0;
  uint64_t replay_deadline_ = 0;
  std::atomic<uint64_t> stamp_{0};  // 0 = never
};
