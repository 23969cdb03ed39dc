// The two game cards inside the launcher window.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

void DrawGameCards(LauncherState& state);
