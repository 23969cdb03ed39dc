/*
 * Needs no return value, because PendingStepFails is marked noreturn.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

uint32_t MainStackSizeField() { PendingStepFails("MainStackSizeField"); }
