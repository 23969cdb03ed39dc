// The keyboard as pad 0: each key of the table counts while it is down.
#pragma once
#include "services/xam/input/input_devices.h"

// The pad state the keyboard gives now (buttons, triggers, sticks). Both
// keys of one axis down at once give 0 on that axis.
XINPUT_GAMEPAD KeyboardPadState(InputDevices& devices);
