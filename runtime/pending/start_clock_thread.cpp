/*
 * Stops start-up here: the process logs and exits with code 1.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

void StartClockThread() { PendingStepFails("StartClockThread"); }
