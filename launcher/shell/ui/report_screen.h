// "Report a bug": the user describes a problem with one of the games and
// saves it as a problem report, with the end of that game's log if wanted.
#pragma once
#include "launcher/shell/ui/header_readouts.h"
#include "launcher/shell/ui/launcher_state.h"

// Draws the popup while it is open (opened by the report request).
void DrawReportScreen(LauncherState& state, const HeaderServices& services);
