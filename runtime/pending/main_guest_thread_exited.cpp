/*
 * Ends the process without ever writing the exit code pointer.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

bool MainGuestThreadExited(uint32_t*) { PendingStepFails("MainGuestThreadExited"); }
