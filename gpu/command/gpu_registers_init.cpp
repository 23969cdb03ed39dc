// Start-up step: the register region and the values the console's GPU
// holds before the game's graphics library first touches it.
#include "gpu/command/gpu_register_file.h"
#include "runtime/startup_steps.h"

namespace {
struct SeededRegister {
  uint32_t index;
  uint32_t value;
};
constexpr SeededRegister kSeeded[] = {
    {0x0F00, 0x08100748}, {0x0F01, 0x0000200E}, {0x194C, 0x000002D0},
    {0x1951, 0x00000001}, {0x1961, 0x050002D0},
};
}  // namespace

void InitGpuRegisters() {
  // The region may already be committed (tests); the result is not needed:
  // the seeded stores below fail loudly if it is not.
  CommitGuestMemory(kGpuRegionBase, kGpuRegionSize);
  for (const SeededRegister& r : kSeeded) GpuRegisterFile::Store(r.index, r.value);
}
