// The pad state passed between the pads, the quit prompt and remote control:
// the host layout of one gamepad reading, and how two readings are merged.
#pragma once
#include <cstdint>

struct XINPUT_GAMEPAD {
  uint16_t buttons;
  uint8_t left_trigger;
  uint8_t right_trigger;
  int16_t left_x;
  int16_t left_y;
  int16_t right_x;
  int16_t right_y;
};

inline bool operator==(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
  return a.buttons == b.buttons && a.left_trigger == b.left_trigger &&
         a.right_trigger == b.right_trigger && a.left_x == b.left_x && a.left_y == b.left_y &&
         a.right_x == b.right_x && a.right_y == b.right_y;
}

namespace pad_button {
constexpr uint16_t kDpadUp = 0x0001;
constexpr uint16_t kDpadDown = 0x0002;
constexpr uint16_t kDpadLeft = 0x0004;
constexpr uint16_t kDpadRight = 0x0008;
constexpr uint16_t kStart = 0x0010;
constexpr uint16_t kBack = 0x0020;
constexpr uint16_t kLeftThumb = 0x0040;
constexpr uint16_t kRightThumb = 0x0080;
constexpr uint16_t kLeftShoulder = 0x0100;
constexpr uint16_t kRightShoulder = 0x0200;
constexpr uint16_t kA = 0x1000;
constexpr uint16_t kB = 0x2000;
constexpr uint16_t kX = 0x4000;
constexpr uint16_t kY = 0x8000;
}  // namespace pad_button

// One stick axis of two sources: the other's value replaces the current one
// only when its magnitude is strictly larger (ties keep the current value).
inline int16_t MergeAxis(int16_t current, int16_t other) {
  const int a = current < 0 ? -current : current;
  const int b = other < 0 ? -other : other;
  return b > a ? other : current;
}

// Merges another source into a pad state: buttons OR, triggers maximum,
// stick axes by larger magnitude.
inline void MergeGamepad(XINPUT_GAMEPAD& into, const XINPUT_GAMEPAD& other) {
  into.buttons |= other.buttons;
  if (other.left_trigger > into.left_trigger) into.left_trigger = other.left_trigger;
  if (other.right_trigger > into.right_trigger) into.right_trigger = other.right_trigger;
  into.left_x = MergeAxis(into.left_x, other.left_x);
  into.left_y = MergeAxis(into.left_y, other.left_y);
  into.right_x = MergeAxis(into.right_x, other.right_x);
  into.right_y = MergeAxis(into.right_y, other.right_y);
}
