// Pad state turned into the console's keystroke events: key down (1) on a
// new press, key down with repeat (5) 400 ms later and then every 100 ms,
// key up (2) on release. Events wait in one queue of at most 64 entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "services/xam/input/input_gamepad.h"

struct Keystroke {
  uint16_t virtual_key;
  uint16_t flags;  // 1 down, 2 up, 5 down with repeat
  uint8_t user_index;
};

namespace keystroke_flag {
constexpr uint16_t kDown = 1;
constexpr uint16_t kUp = 2;
constexpr uint16_t kRepeat = 5;
}  // namespace keystroke_flag

constexpr int kPadKeyRows = 24;
constexpr size_t kKeystrokeQueueLimit = 64;

// The virtual key of a PadKeyTable row (0x5800 VK_PAD_A ... 0x5833).
uint16_t PadKeyOfRow(int row);
// Whether the row's condition holds for a pad state.
bool PadKeyPressed(int row, const XINPUT_GAMEPAD& state);

// The scanner's state for pads 0..3 and the queue. Not locked: the caller
// holds PadStateMutex around scans and takes.
class KeystrokeScanner {
 public:
  // One scan of one pad at now_ms. A disconnected pad releases its keys.
  void Scan(uint8_t pad, bool connected, const XINPUT_GAMEPAD& state, uint64_t now_ms);
  // Drops the oldest entries until at most 64 remain.
  void TrimQueue();
  // Removes and answers the oldest entry (of user wanted, or any for 255).
  bool Take(uint32_t wanted, Keystroke& out);
  size_t QueueSize() const { return queue_.size(); }
  void Push(const Keystroke& k) { queue_.push_back(k); }

 private:
  struct KeyState {
    bool down = false;
    uint64_t repeat_deadline = 0;
  };
  KeyState keys_[4][kPadKeyRows];
  std::deque<Keystroke> queue_;
};
