/*
 * Logs the step as not built, then exits with code 1.
 */
#include "runtime/pending/pending_step.h"
#include "runtime/startup_steps.h"

void InitFileSystem(const std::string&, const std::string&) { PendingStepFails("InitFileSystem"); }
