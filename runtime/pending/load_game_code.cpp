/*
 * Never returns a bool: PendingStepFails logs and ends the process.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

bool LoadGameCode() { PendingStepFails("LoadGameCode"); }
