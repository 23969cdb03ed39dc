// What the pads, the quit prompt and remote control read from the machine:
// the millisecond tick count, the host's XInput pads, the keyboard and
// whether our window is in front. The host implementation is used unless a
// test installs its own (scripted clock, keys and pads).
#pragma once
#include <cstdint>

#include "services/xam/input/input_gamepad.h"

class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // The system tick count in milliseconds.
  virtual uint64_t TickMs() = 0;
  // A clock in microseconds for how old the keyboard snapshot of pad 0 is
  // (the tick count is coarser than a millisecond on some systems).
  virtual uint64_t SnapshotClockUs() { return TickMs() * 1000; }
  // XInputGetState of host pad 0..3; false when it is not connected.
  virtual bool ReadPad(uint32_t pad, XINPUT_GAMEPAD& out) = 0;
  // XInputSetState of host pad 0..3.
  virtual void SetVibration(uint32_t pad, uint16_t left_motor, uint16_t right_motor) = 0;
  // The foreground window belongs to this process.
  virtual bool OurWindowInFront() = 0;
  // The key of this virtual-key code is down (asynchronous key state).
  virtual bool KeyDown(int virtual_key) = 0;
};

// The devices in use: the host's own, or the one a test installed.
InputDevices& Devices();
// Installs devices for tests; null returns to the host's own.
void SetInputDevices(InputDevices* devices);
// Counts SetInputDevices calls: what was read from earlier devices is stale.
uint64_t InputDevicesGeneration();
