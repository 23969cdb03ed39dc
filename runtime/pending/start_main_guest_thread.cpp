/*
 * Ignores the stack size, logs, and exits with code 1.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

bool StartMainGuestThread(uint32_t) { PendingStepFails("StartMainGuestThread"); }
