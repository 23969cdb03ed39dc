#include "services/xam/input/input_merge.h"

#include <mutex>

#include "services/xam/input/input_devices.h"
#include "services/xam/input/input_keyboard.h"
#include "services/xam/input/input_scripted_presses.h"
#include "services/xam/input/quit_prompt.h"
#include "services/xam/remote/remote_control.h"

namespace {

// The keyboard's part of pad 0 with the foreground test: 20 key reads and a
// window query, each a round trip to the window system, taken again only
// when the last snapshot is 1 ms old or more. A key pressed or released
// therefore shows in the first poll made 1 ms or more after it. A poll that
// finds another one taking the snapshot reads the devices itself.
struct KeyboardSnapshot {
  std::mutex mutex;
  uint64_t generation = ~0ull;  // of the devices whose state it is
  uint64_t taken_us = 0;
  XINPUT_GAMEPAD state{};
};
KeyboardSnapshot g_keyboard;

XINPUT_GAMEPAD KeyboardPart(InputDevices& devices) {
  std::unique_lock<std::mutex> lock(g_keyboard.mutex, std::try_to_lock);
  const uint64_t now = devices.SnapshotClockUs();
  const uint64_t generation = InputDevicesGeneration();
  if (lock.owns_lock() && g_keyboard.generation == generation && now >= g_keyboard.taken_us &&
      now - g_keyboard.taken_us < 1000) {
    return g_keyboard.state;
  }
  const XINPUT_GAMEPAD state = devices.OurWindowInFront() ? KeyboardPadState(devices) : XINPUT_GAMEPAD{};
  if (lock.owns_lock()) {
    g_keyboard.generation = generation;
    g_keyboard.taken_us = now;
    g_keyboard.state = state;
  }
  return state;
}

}  // namespace

bool MergedPadState(uint32_t pad, XINPUT_GAMEPAD& out) {
  out = XINPUT_GAMEPAD{};
  InputDevices& devices = Devices();
  const bool remote = RemoteEnabled();
  if (remote) {
    if (pad != 0) return false;
  } else {
    XINPUT_GAMEPAD host{};
    const bool connected = devices.ReadPad(pad, host);
    if (pad != 0) {
      if (!connected) return false;
      out = host;
      return true;
    }
    if (connected) out = host;
  }

  XINPUT_GAMEPAD extra{};
  if (!remote) extra = KeyboardPart(devices);
  const std::vector<ScriptedPress>& presses = LoadScriptedPresses();
  if (!presses.empty()) {
    const int64_t since_start =
        static_cast<int64_t>(devices.TickMs()) - static_cast<int64_t>(InputStartTick());
    extra.buttons |= ScriptedButtonsAt(presses, static_cast<double>(since_start) / 1000.0);
  }
  MergeGamepad(out, extra);
  if (remote) MergeGamepad(out, RemotePadState());

  if (QuitPromptFilter(out)) out = XINPUT_GAMEPAD{};
  return true;
}
