/*
 * Holds the command stream at a wait packet until a masked register or memory value compares true
 * with a reference, yielding between polls. ExecuteWaitPacket reads through PolledValue, decides
 * with GpuCompare and hands its record to RegisterWaitStats, which sums the time by polled address
 * and logs the sums now and then. A wait that passes at the first look is not counted.
 */
#include "gpu/command/pm4_waits.h"

#include <cstdlib>
#include <map>

#include "gpu/command/gpu_memory_access.h"
#include "gpu/command/gpu_yield.h"
#include "gpu/command/gpu_register_file.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"

bool GpuCompare(uint32_t function, uint32_t v, uint32_t r) {
  switch (function & 7) {
    case 1: return v < r;
    case 2: return v <= r;
    case 3: return v == r;
    case 4: return v != r;
    case 5: return v >= r;
    case 6: return v > r;
    case 7: return true;
    default: return false;  // 0: never
  }
}

namespace {
constexpr int64_t kStillWaitingNs = 3000000001;
uint64_t g_poll_limit = 0;  // 0: no limit

uint32_t PolledValue(bool memory, uint32_t polled) {
  return memory ? ReadGpuMemoryWord(polled) : GpuRegisterFile::Read(polled & 0x7FFF);
}
}  // namespace

void ExecuteWaitPacket(const uint32_t* b) {
  const uint32_t function = b[0] & 7;
  const bool memory = (b[0] & 0x10) != 0;
  const uint32_t polled = b[1], reference = b[2], mask = b[3];
  WaitRecord record{NowNs(), polled, reference, false};
  // The mask applies to the polled value alone: with mask FF and reference 100, an equality wait
  // can never pass.
  bool passed = GpuCompare(function, PolledValue(memory, polled) & mask, reference);
  static const bool profile = std::getenv("VOSK_PROFILE") != nullptr;
  record.counted = profile && !passed;
  bool reported = false;
  uint64_t polls = 0;
  // No time-out: the stream asked to wait. A wait that does not end says so
  // once, so the log shows where the "gpu" thread stands.
  while (!passed) {
    // With a limit of 16 the loop yields 16 times and leaves on the 17th round; the stream then
    // goes on as if the wait had passed.
    if (g_poll_limit != 0 && ++polls > g_poll_limit) break;
    YieldGpuThread();
    passed = GpuCompare(function, PolledValue(memory, polled) & mask, reference);
    if (!passed && !reported && NowNs() - record.start_ns >= kStillWaitingNs) {
      reported = true;
      Log("gpu: still waiting for %s %08X & %08X to compare %u with %08X (now %08X)",
          memory ? "memory" : "register", polled, mask, function, reference,
          PolledValue(memory, polled));
    }
  }
  RegisterWaitStats(record);
}

void SetWaitPollLimitForTests(uint64_t polls) { g_poll_limit = polls; }

void RegisterWaitStats(const WaitRecord& record) {
  if (!record.counted) return;
  struct Entry {
    uint32_t count = 0;
    double total_ms = 0;
  };
  static std::map<uint32_t, Entry> entries;  // "gpu" thread only
  static int64_t last_report = record.start_ns;
  const int64_t now = NowNs();
  Entry& e = entries[record.polled];
  e.count += 1;
  e.total_ms += static_cast<double>(now - record.start_ns) / 1000000.0;
  // Tested only when a counted wait ends, so a report can come much later than a second after the
  // last one.
  if (now - last_report < 1000000000) return;
  last_report = now;
  for (const auto& [address, entry] : entries) {
    if (entry.total_ms > 5.0) {
      Log("gpu: waited %u times, %.0f ms, on %08X (reference %08X last)", entry.count, entry.total_ms,
          address, record.reference);
    }
  }
  // Addresses at 5 ms or less are dropped here as well, so the sums start again from zero after
  // each report.
  entries.clear();
}
