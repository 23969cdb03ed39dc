// The header row and the popups. The row leaves the ui font at size 22
// pushed; the footer line pops it.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

void DrawHeaderRow(LauncherState& state);
