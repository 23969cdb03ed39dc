// Whether a game of the system is running on this PC.
#pragma once
#include <string>
#include <vector>

// A process named "vosk12.exe" or "dravik12.exe" (any case) is running; a
// failed process listing counts as none.
bool GameProcessRunning();
// Tests that share the machine with other tests starting the host programs
// look for names of their own (empty puts back the two host programs).
void SetGameProcessNamesForTest(std::vector<std::wstring> names);
