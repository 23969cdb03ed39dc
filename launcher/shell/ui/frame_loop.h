// The launcher's frame loop: runs until the quit flag is set after a pass.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

void RunFrameLoop(LauncherState& state);
