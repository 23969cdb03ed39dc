// Giving up the rest of the "gpu" thread's time slice while a wait packet
// polls: SwitchToThread on Windows, sched_yield elsewhere (the native test
// and fuzz build).
#pragma once
#if defined(_WIN32)
# include <windows.h>

inline void YieldGpuThread() { SwitchToThread(); }
#else
#include <sched.h>

inline void YieldGpuThread() { sched_yield(); }
#endif
