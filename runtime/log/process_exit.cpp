#include "runtime/log/process_exit.h"

#include <windows.h>

#include "runtime/log/log.h"

void EndProcess(uint32_t exit_code) {
  FlushLog();
  TerminateProcess(GetCurrentProcess(), exit_code);
  // TerminateProcess on the own process does not return; ExitProcess is the
  // last resort should it fail.
  ExitProcess(exit_code);
}
