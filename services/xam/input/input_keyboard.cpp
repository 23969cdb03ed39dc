/*
 * Turns the keys held at this moment into one gamepad state, driven by two constant tables: one
 * maps a key to a button bit, the other a pair of keys to a stick axis. Nothing is kept between
 * calls, so each call asks the devices about every key again.
 */
#include "services/xam/input/input_keyboard.h"

#include <windows.h>

namespace {

struct KeyButton {
  int key;
  uint16_t button;
};

constexpr KeyButton kKeyButtons[] = {
    {VK_UP, pad_button::kDpadUp},
    {VK_DOWN, pad_button::kDpadDown},
    {VK_LEFT, pad_button::kDpadLeft},
    {VK_RIGHT, pad_button::kDpadRight},
    {VK_RETURN, pad_button::kStart},
    {VK_ESCAPE, pad_button::kBack},
    {'C', pad_button::kLeftThumb},
    {'V', pad_button::kRightThumb},
    {'1', pad_button::kLeftShoulder},
    {'3', pad_button::kRightShoulder},
    {VK_SPACE, pad_button::kA},
    {VK_BACK, pad_button::kB},
    {'Q', pad_button::kX},
    {'E', pad_button::kY},
};

// One stick axis: the key that pushes it to +32767 and the one to -32767.
struct KeyAxis {
  int plus_key;
  int minus_key;
  int16_t XINPUT_GAMEPAD::*axis;
};

constexpr KeyAxis kKeyAxes[] = {
    {'W', 'S', &XINPUT_GAMEPAD::left_y},
    {'D', 'A', &XINPUT_GAMEPAD::left_x},
    {'I', 'K', &XINPUT_GAMEPAD::right_y},
    {'L', 'J', &XINPUT_GAMEPAD::right_x},
};

}  // namespace

XINPUT_GAMEPAD KeyboardPadState(InputDevices& devices) {
  XINPUT_GAMEPAD out{};
  for (const KeyButton& k : kKeyButtons) {
    if (devices.KeyDown(k.key)) out.buttons |= k.button;
  }
  if (devices.KeyDown('F')) out.left_trigger = 255;
  if (devices.KeyDown('R')) out.right_trigger = 255;
  for (const KeyAxis& a : kKeyAxes) {
    const bool plus = devices.KeyDown(a.plus_key);
    const bool minus = devices.KeyDown(a.minus_key);
    // Equal means neither key or both are down, so W with S gives left_y 0 while S alone gives
    // -32767.
    out.*a.axis = plus == minus ? 0 : (plus ? 32767 : -32767);
  }
  return out;
}
