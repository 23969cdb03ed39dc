// The uninstall flow, run when the program's file name is uninstall.exe.
#pragma once

namespace setup {

// Answers 0, 1 (a failure was reported) or 2 (cancelled).
int Uninstall();

}  // namespace setup
