// Tests: scripted input devices (clock, keys, host pads, foreground window)
// installed for the life of the object.
#pragma once
#include <atomic>
#include <set>

#include "services/xam/input/input_devices.h"
#include "services/xam/input/input_scripted_presses.h"

// Only one of these should exist at a time: each constructor installs its own object, and any
// destructor uninstalls whatever is installed.
class FakeInputDevices : public InputDevices {
 public:
  // The clock starts 100000 ms past the start tick, so scripted times below 100 seconds already
  // lie in the past until a test moves the clock.
  FakeInputDevices() : now_ms(InputStartTick() + 100000) { SetInputDevices(this); }
  ~FakeInputDevices() override { SetInputDevices(nullptr); }

  uint64_t TickMs() override { return now_ms; }
  bool ReadPad(uint32_t pad, XINPUT_GAMEPAD& out) override {
    // A failed read leaves out untouched; the range check comes first, so pad 4 and above never
    // index the arrays.
    if (pad >= 4 || !connected[pad]) return false;
    out = pads[pad];
    return true;
  }
  void SetVibration(uint32_t pad, uint16_t left, uint16_t right) override {
    vibrated_pad = pad;
    left_motor = left;
    right_motor = right;
  }
  bool OurWindowInFront() override { return in_front; }
  bool KeyDown(int key) override { return keys.count(key) != 0; }

  // Milliseconds since the scripted presses' start tick.
  void SetSecondsSinceStart(double seconds) {
    now_ms = InputStartTick() + static_cast<uint64_t>(seconds * 1000.0 + 0.5);
  }

  uint64_t now_ms;
  bool connected[4] = {false, false, false, false};
  XINPUT_GAMEPAD pads[4] = {};
  bool in_front = true;
  std::set<int> keys;
  // No valid pad has index 99, so this value means no vibration call has arrived yet.
  uint32_t vibrated_pad = 99;
  uint16_t left_motor = 0;
  uint16_t right_motor = 0;
};
