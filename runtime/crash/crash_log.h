// Log lines of crash reports. They go through the bounded log write: the
// failing thread (or a thread suspended by a stack dump) may hold the log
// mutex, so a line waits only so long for it and is then written anyway.
// After one such wait, later lines don't wait at all; a thread that holds the
// mutex itself (it faulted while writing a line) doesn't wait.
#pragma once

void CrashLog(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
