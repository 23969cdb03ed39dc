#include "services/xam/input/input_merge.h"

#include "services/xam/input/input_devices.h"
#include "services/xam/input/input_keyboard.h"
#include "services/xam/input/input_scripted_presses.h"
#include "services/xam/input/quit_prompt.h"
#include "services/xam/remote/remote_control.h"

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
  if (!remote && devices.OurWindowInFront()) extra = KeyboardPadState(devices);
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
