// The virtual game controller of the LAUNCHER_TEST_PAD hook.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

// Attaches and opens the pad for state.test_pad_buttons.
void OpenTestPad(LauncherState& state);
// At the top of every pass: presses or releases its buttons by the clock.
void UpdateTestPad(LauncherState& state);
