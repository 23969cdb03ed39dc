// Whether a game of the system is running on this PC.
#pragma once

// A process named "vosk12.exe" or "dravik12.exe" (any case) is running; a
// failed process listing counts as none.
bool GameProcessRunning();
