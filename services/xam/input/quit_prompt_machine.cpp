/*
 * Turns successive pad states into the prompt's opening, closing and quitting, one state per call
 * under the mutex. Filter finds new presses by comparing with the previous call's buttons, so it
 * must see the states in time order. An open prompt is handled first, then the wait for release
 * after closing, then the BACK hold and its replay.
 */
#include "services/xam/input/quit_prompt_machine.h"

#include "runtime/log/log.h"

bool QuitPromptMachine::IsOpen() {
  std::lock_guard<SrwMutex> lock(mutex_);
  return open_;
}

bool QuitPromptMachine::Filter(XINPUT_GAMEPAD& state, uint64_t now_ms) {
  std::lock_guard<SrwMutex> lock(mutex_);
  const uint16_t current = state.buttons;
  const uint16_t newly = current & ~previous_buttons_;
  previous_buttons_ = current;

  if (open_) {
    if (newly & pad_button::kA) quit_();
    if (newly & pad_button::kB) {
      open_ = false;
      swallow_ = true;
      Log("quit prompt: closed");
    }
    state.buttons = 0;
    return true;
  }

  // After B closes the prompt, the buttons still held would reach the game as presses, so states
  // stay hidden until one has no button down.
  if (swallow_) {
    if (current != 0) {
      state.buttons = 0;
      return true;
    }
    swallow_ = false;
  }

  bool hold_step = false;
  if (!holding_ && (newly & pad_button::kBack)) {
    const uint64_t stamp = stamp_.load();
    // Stamp 0 means the main menu was never seen (the game-B build).
    if (stamp != 0 && now_ms - stamp < kStampWindowMs) {
      holding_ = true;
      hold_start_ = now_ms;
      hold_step = true;
    }
  } else if (holding_ && (current & pad_button::kBack)) {
    hold_step = true;
  } else if (holding_) {
    holding_ = false;
    replay_deadline_ = now_ms + kReplayMs;
  }

  if (hold_step) {
    if (now_ms - hold_start_ < kHoldMs) {
      state.buttons &= static_cast<uint16_t>(~pad_button::kBack);
    } else {
      holding_ = false;
      open_ = true;
      previous_buttons_ = current;
      Log("quit prompt: opened");
      state.buttons = 0;
      return true;
    }
  }

  if (now_ms < replay_deadline_) state.buttons |= pad_button::kBack;
  return false;
}
