// The PM4 executor over a plain buffer: the input is a stretch of command
// dwords (big-endian, as the guest writes them) in committed guest memory,
// executed as an indirect buffer is, with every packet, register write,
// memory write, indirect buffer (up to the depth limit) and wait it names.
// Waits give up after a few polls (a fuzzed stream may wait on anything).
// The host pieces the executor links but this target never reaches (guest
// calls for interrupts: no callback is set; the game's module tables; the
// renderer's entry points, which only take what they are given) are
// stand-ins here.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "gpu/command/gpu_register_file.h"
#include "gpu/command/pm4_executor.h"
#include "gpu/command/pm4_waits.h"
#include "gpu/video/renderer_entry.h"
#include "runtime/binding/call_indirect.h"
#include "runtime/crash/host_readable.h"
#include "runtime/image/guest_module.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"

void ExecuteDraw(const DrawPacket&) {}
void LoadShader(uint32_t, const uint32_t*, uint32_t) {}
void EndFrame(uint32_t) {}
bool CallHostThunk(PPCContext&, uint8_t*, uint32_t) { __builtin_trap(); }
bool HostRangeReadable(const void*, size_t) { return false; }
GuestModule* const g_guest_modules = nullptr;
const size_t g_guest_module_count = 0;
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kBuffer = 0x10000000;  // guest address of the buffer
  constexpr uint32_t kMaxDwords = 0x4000;
  static const bool ready = [] {
    SetWaitPollLimitForTests(16);
    // As at start-up: the region of the register file is committed.
    return ReserveGuestMemory() && CommitGuestMemory(kGpuRegionBase, kGpuRegionSize) &&
           CommitGuestMemory(kBuffer, kMaxDwords * 4);
  }();
  if (!ready) __builtin_trap();
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size / 4, kMaxDwords));
  std::memset(GuestToHost(kBuffer), 0, kMaxDwords * 4);
  std::memcpy(GuestToHost(kBuffer), data, count * 4);
  PPCContext context{};
  ExecutePm4Buffer(context, kBuffer, 0, count, 0, 1);
  return 0;
}
