// The launcher program: start-up, the frame loop and the exit sequence.
#pragma once

// Returns 0 after a normal exit, 1 after a start failure.
int RunLauncher();
