/*
 * Logs the step as not built and lets start-up go on.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

void InitGpuRegisters() { PendingStepSkipped("InitGpuRegisters"); }
