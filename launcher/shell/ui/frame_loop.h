// The launcher's frame loop: runs until the quit flag is set after a pass.
#pragma once
#include "launcher/shell/ui/launcher_state.h"

void RunFrameLoop(LauncherState& state);

// Once per pass: when the signed-in username or the owner flag changed,
// keeps them, re-reads the cloud-save setting and asks for a cloud pass.
void WatchAccount(LauncherState& state);
