/*
 * Only logs that the step is missing, so start-up continues.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

void InstallD3dHooks() { PendingStepSkipped("InstallD3dHooks"); }
