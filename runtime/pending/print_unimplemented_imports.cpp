#include "runtime/startup_steps.h"

// Nothing counts unimplemented imports yet, so the summary is empty. Crash
// reports call it too and must keep their own exit code.
void PrintUnimplementedImports() {}
