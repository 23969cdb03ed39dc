// Start-up steps whose subsystem is not built yet. Each lives in its own file
// and is removed when the real step arrives. A pending step that can fail
// ends start-up the way a failure of that step does; one that can't fail
// logs that it is missing and start-up goes on.
#pragma once
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"

[[noreturn]] inline void PendingStepFails(const char* what) {
  Log("%s: not built in this version", what);
  EndProcess(1);
}

inline void PendingStepSkipped(const char* what) { Log("%s: not built in this version", what); }
