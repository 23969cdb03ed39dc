// Host stack walks for crash reports and stack dumps.
#pragma once
#include <windows.h>

#include <cstdint>

struct StackFrames {
  static constexpr uint32_t kMax = 32;
  uint32_t count = 0;
  uint64_t address[kMax];      // instruction pointer of each frame
  uint64_t unwind_base[kMax];  // base of the module whose unwind data it has, or 0
};

// Walks the stack from a copy of a thread context: unwind data where the
// function has it, else the return address on top of the stack. Takes no
// lock and allocates nothing, so it may run while other threads (or the
// walked one) are suspended.
void CollectFrames(CONTEXT context, uint32_t max_frames, StackFrames* out);

// Logs the frames: "  frame %2d: RVA %llX" inside the host program
// (main_base), "  frame %2d: %s+%llX" with the module's file name elsewhere,
// "?" and the absolute address outside every module.
void LogFrames(const StackFrames& frames, uint64_t main_base);

// CollectFrames, then LogFrames.
void WalkStack(CONTEXT context, uint64_t main_base, uint32_t max_frames);

// The host program's own module base.
uint64_t MainModuleBase();
