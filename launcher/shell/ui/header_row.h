// The header row: the status line under the title, the button row that
// opens every screen, the periodic update check, and the launcher's popups
// in their frame order. The row leaves the ui font at size 22 pushed; the
// footer line pops it.
#pragma once
#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"

// Draws from one copy of the services' state and calls the given services.
void DrawHeaderRow(LauncherState& state, const HeaderReadouts& readouts, const HeaderServices& services);

// The shrink factor of the button row: window width and the title's right
// edge in pixels.
float ButtonRowShrink(float window_width, float title_right);
