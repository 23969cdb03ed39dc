// The merged state of one pad as the game sees it. Pads 1 to 3 are the
// host's XInput pads; pad 0 merges XInput pad 0, the keyboard (only while
// our window is in front), the scripted presses of VOSK_PRESS and the remote
// pad, and then passes through the quit prompt's filter. While remote
// control is on, pad 0 takes input only from it and pads 1 to 3 are absent.
#pragma once
#include <cstdint>

#include "services/xam/input/input_gamepad.h"

// False when the pad is not connected (pad 0 is always connected). Takes no
// lock of the pads; the quit prompt and remote pad take their own.
bool MergedPadState(uint32_t pad, XINPUT_GAMEPAD& out);
