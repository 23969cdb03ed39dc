/*
 * Compares each scan of a pad with the key states kept from the scan before and queues an event
 * where a key goes down, repeats or goes up. A constant table gives each virtual key its condition
 * on the pad state. The four pads share one queue: Scan appends to it, TrimQueue cuts it from the
 * front and Take searches it from the front. Scan does not trim, so the caller has to call
 * TrimQueue to hold the limit.
 */
#include "services/xam/input/input_keystrokes.h"

namespace {

enum class KeyCondition : uint8_t { kButton, kLeftTrigger, kRightTrigger, kAxisAbove, kAxisBelow };

struct PadKeyRow {
  uint16_t virtual_key;
  KeyCondition condition;
  uint16_t button;                  // kButton
  int16_t XINPUT_GAMEPAD::*axis;    // kAxisAbove / kAxisBelow
};

constexpr int kTriggerThreshold = 30;
constexpr int kAxisThreshold = 0x4000;

// The row number also indexes each pad's key states and sets the order of events within one scan.
// The array size is fixed by kPadKeyRows, so a new row needs that constant raised too; a row left
// out is zero-filled and never counts as pressed, because its button mask is 0.
constexpr PadKeyRow kPadKeyTable[kPadKeyRows] = {
    {0x5800, KeyCondition::kButton, pad_button::kA, nullptr},              // VK_PAD_A
    {0x5801, KeyCondition::kButton, pad_button::kB, nullptr},              // VK_PAD_B
    {0x5802, KeyCondition::kButton, pad_button::kX, nullptr},              // VK_PAD_X
    {0x5803, KeyCondition::kButton, pad_button::kY, nullptr},              // VK_PAD_Y
    {0x5804, KeyCondition::kButton, pad_button::kRightShoulder, nullptr},  // VK_PAD_RSHOULDER
    {0x5805, KeyCondition::kButton, pad_button::kLeftShoulder, nullptr},   // VK_PAD_LSHOULDER
    {0x5806, KeyCondition::kLeftTrigger, 0, nullptr},                      // VK_PAD_LTRIGGER
    {0x5807, KeyCondition::kRightTrigger, 0, nullptr},                     // VK_PAD_RTRIGGER
    {0x5810, KeyCondition::kButton, pad_button::kDpadUp, nullptr},         // VK_PAD_DPAD_UP
    {0x5811, KeyCondition::kButton, pad_button::kDpadDown, nullptr},       // VK_PAD_DPAD_DOWN
    {0x5812, KeyCondition::kButton, pad_button::kDpadLeft, nullptr},       // VK_PAD_DPAD_LEFT
    {0x5813, KeyCondition::kButton, pad_button::kDpadRight, nullptr},      // VK_PAD_DPAD_RIGHT
    {0x5814, KeyCondition::kButton, pad_button::kStart, nullptr},          // VK_PAD_START
    {0x5815, KeyCondition::kButton, pad_button::kBack, nullptr},           // VK_PAD_BACK
    {0x5816, KeyCondition::kButton, pad_button::kLeftThumb, nullptr},      // VK_PAD_LTHUMB_PRESS
    {0x5817, KeyCondition::kButton, pad_button::kRightThumb, nullptr},     // VK_PAD_RTHUMB_PRESS
    {0x5820, KeyCondition::kAxisAbove, 0, &XINPUT_GAMEPAD::left_y},        // VK_PAD_LTHUMB_UP
    {0x5821, KeyCondition::kAxisBelow, 0, &XINPUT_GAMEPAD::left_y},        // VK_PAD_LTHUMB_DOWN
    {0x5822, KeyCondition::kAxisAbove, 0, &XINPUT_GAMEPAD::left_x},        // VK_PAD_LTHUMB_RIGHT
    {0x5823, KeyCondition::kAxisBelow, 0, &XINPUT_GAMEPAD::left_x},        // VK_PAD_LTHUMB_LEFT
    {0x5830, KeyCondition::kAxisAbove, 0, &XINPUT_GAMEPAD::right_y},       // VK_PAD_RTHUMB_UP
    {0x5831, KeyCondition::kAxisBelow, 0, &XINPUT_GAMEPAD::right_y},       // VK_PAD_RTHUMB_DOWN
    {0x5832, KeyCondition::kAxisAbove, 0, &XINPUT_GAMEPAD::right_x},       // VK_PAD_RTHUMB_RIGHT
    {0x5833, KeyCondition::kAxisBelow, 0, &XINPUT_GAMEPAD::right_x},       // VK_PAD_RTHUMB_LEFT
};

constexpr uint64_t kFirstRepeatMs = 400;
constexpr uint64_t kNextRepeatMs = 100;

}  // namespace

uint16_t PadKeyOfRow(int row) { return kPadKeyTable[row].virtual_key; }

bool PadKeyPressed(int row, const XINPUT_GAMEPAD& state) {
  const PadKeyRow& r = kPadKeyTable[row];
  switch (r.condition) {
    case KeyCondition::kButton:
      return (state.buttons & r.button) != 0;
    case KeyCondition::kLeftTrigger:
      // Strictly above the threshold: 30 is still released, 31 is pressed.
      return state.left_trigger > kTriggerThreshold;
    case KeyCondition::kRightTrigger:
      return state.right_trigger > kTriggerThreshold;
    case KeyCondition::kAxisAbove:
      return state.*r.axis > kAxisThreshold;
    case KeyCondition::kAxisBelow:
      return state.*r.axis < -kAxisThreshold;
  }
  return false;
}

void KeystrokeScanner::Scan(uint8_t pad, bool connected, const XINPUT_GAMEPAD& state,
                            uint64_t now_ms) {
  // The mask keeps the index within the four pads' states.
  KeyState* keys = keys_[pad & 3];
  for (int row = 0; row < kPadKeyRows; ++row) {
    KeyState& k = keys[row];
    const uint16_t vk = kPadKeyTable[row].virtual_key;
    if (!connected) {
      // The passed state is not looked at here. Each held key gets one up event, and clearing down
      // keeps the next disconnected scan silent.
      if (k.down) queue_.push_back({vk, keystroke_flag::kUp, pad});
      k.down = false;
      continue;
    }
    const bool pressed = PadKeyPressed(row, state);
    if (pressed && k.down) {
      if (now_ms >= k.repeat_deadline) {
        queue_.push_back({vk, keystroke_flag::kRepeat, pad});
        // Counted from this scan and not from the old deadline, so a late scan gives one repeat
        // and no burst. With a deadline of 1600, a scan at 1750 queues one repeat and the next is
        // due at 1850.
        k.repeat_deadline = now_ms + kNextRepeatMs;
      }
    } else if (pressed) {
      queue_.push_back({vk, keystroke_flag::kDown, pad});
      k.repeat_deadline = now_ms + kFirstRepeatMs;
    } else if (k.down) {
      queue_.push_back({vk, keystroke_flag::kUp, pad});
    }
    // Stored last, since the branches above need the previous value to tell a new press from a
    // held key.
    k.down = pressed;
  }
}

void KeystrokeScanner::TrimQueue() {
  while (queue_.size() > kKeystrokeQueueLimit) queue_.pop_front();
}

// When nothing matches, out keeps its old value and the queue is unchanged.
bool KeystrokeScanner::Take(uint32_t wanted, Keystroke& out) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (wanted == 255 || it->user_index == wanted) {
      out = *it;
      // Erasing invalidates the iterator, so the entry is copied first and the loop is left at
      // once.
      queue_.erase(it);
      return true;
    }
  }
  return false;
}
