/*
 * Attaches a virtual SDL joystick and sets its buttons to the step due at the current clock time.
 */
#include "launcher/shell/ui/test_pad_device.h"

#include <SDL.h>

#include "launcher/shell/settings/test_pad.h"

void OpenTestPad(LauncherState& state) {
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, kTestPadButtons, 0);
  if (index < 0) return;
  state.test_pad = SDL_JoystickOpen(index);
}

void UpdateTestPad(LauncherState& state) {
  if (!state.test_pad) return;
  PadStep step = PadStepAt(state.test_pad_buttons, SDL_GetTicks64());
  if (!step.touch) return;
  for (int b = 0; b < kTestPadButtons; ++b) {
    // Writes all the buttons, so one held in an earlier step is released when another is pressed.
    SDL_JoystickSetVirtualButton(state.test_pad, b, b == step.pressed ? SDL_PRESSED : SDL_RELEASED);
  }
}
