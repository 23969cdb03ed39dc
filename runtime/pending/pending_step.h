// Start-up steps whose subsystem is not built yet. Each lives in its own file
// and is removed when the real step arrives; a pending step ends start-up the
// way a failure of that step does.
#pragma once
#include "runtime/log.h"
#include "runtime/process_exit.h"

[[noreturn]] inline void PendingStepFails(const char* what) {
  Log("%s: not built in this version", what);
  EndProcess(1);
}
