// "Settings": the games' display options, the two cover pictures, automatic
// crash reports and going back to the version before the last update. Every
// change is saved at once.
#pragma once
#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"

// Draws the popup when it is open (opened by the Settings request).
void DrawSettingsScreen(LauncherState& state, const HeaderServices& services);
