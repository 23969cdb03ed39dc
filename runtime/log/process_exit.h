// Ending the process. Guest and service threads may still run when the
// process ends, so exit-time destructors must not run: the log is flushed
// and the process terminated with the exit code.
#pragma once
#include <cstdint>

[[noreturn]] void EndProcess(uint32_t exit_code);
