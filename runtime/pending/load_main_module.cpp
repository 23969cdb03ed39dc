/*
 * Ignores the image path and ends the process with code 1.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

bool LoadMainModule(const std::string&) { PendingStepFails("LoadMainModule"); }
