// The D3D call trace (VOSK_D3DTRACE): calls per entry, the r3 values of
// frames 240 to 299 and every call of frame 299, reported once after frame
// 300 in the log, userdata/d3d_frame.txt and userdata/d3d_device.bin.
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/d3d_hooks/d3d_switches.h"
#include "gpu/d3d_hooks/diagnostic_file.h"
#include "gpu/d3d_hooks/d3d_trace_state.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

namespace {
// One row per D3D entry. calls and first_call are atomic because CountD3dCall updates them without
// taking the mutex.
struct EntryStats {
  std::atomic<uint64_t> calls{0};
  // The value of calls when frame 240 begins. The report subtracts it, so earlier frames don't
  // weigh on the average.
  uint64_t calls_at_window_start = 0;
  std::atomic<uint8_t> first_call{0};
  uint32_t first[7] = {};  // r3..r8, lr
};

struct CallRecord {
  uint32_t entry, r3, r4, r5, r6, r7, r8, lr;
};

// Both ends are included: 240 to 299 makes 60 frames, the divisor that WriteReport uses. A change
// here must be carried over to the numbers written out there.
constexpr uint32_t kWindowFirst = 240;
constexpr uint32_t kWindowLast = 299;
// Limits the list for frame 299. Calls beyond it still count in stats and r3_counts.
constexpr size_t kMaxRecordedCalls = 20000;
constexpr uint32_t kDeviceBytes = 32768;

struct TraceState {
  EntryStats stats[kD3dEntryCount];
  std::mutex mutex;
  std::map<uint32_t, uint64_t> r3_counts;
  std::vector<CallRecord> calls;
  // Frames ended so far, which is also the zero-based number of the running frame.
  std::atomic<uint32_t> frame{0};
};
TraceState& State() {
  static TraceState state;
  return state;
}

uint32_t Low(uint64_t reg) { return static_cast<uint32_t>(reg); }

void WriteReport(TraceState& s) {
  const D3dEntryRow* table = D3dEntryTable();
  Log("d3d trace: frame %u report (calls per frame averaged over the last %u frames)", 300u, 60u);
  for (int i = 0; i < kD3dEntryCount; ++i) {
    const EntryStats& e = s.stats[i];
    const uint64_t calls = e.calls.load();
    if (calls > 0) {
      Log("  %08X  ext %2d  calls %8llu  per frame %8.2f  first r3-r8 %08X %08X %08X %08X %08X %08X lr "
          "%08X",
          table[i].guest, static_cast<int>(table[i].ext), static_cast<unsigned long long>(calls),
          static_cast<double>(calls - e.calls_at_window_start) / 60.0, e.first[0], e.first[1],
          e.first[2], e.first[3], e.first[4], e.first[5], e.first[6]);
    } else {
      Log("  %08X  ext %2d  never called", table[i].guest, static_cast<int>(table[i].ext));
    }
  }
  // Guards r3_counts and calls from here on. The loop above needs no lock for its atomic call
  // counts.
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line,
                "# calls to the D3D entry points during frame %u: address r3 r4 r5 r6 r7 r8 lr\n", 299u);
  text += line;
  for (const CallRecord& c : s.calls) {
    std::snprintf(line, sizeof line, "%08X  %08X %08X %08X %08X %08X %08X  lr %08X\n", c.entry, c.r3,
                  c.r4, c.r5, c.r6, c.r7, c.r8, c.lr);
    text += line;
  }
  // A text file: Windows line ends, as text-mode writing gives them.
  std::string windows_text;
  // Each call line is 77 characters long, so a fortieth of the size leaves more than the one extra
  // '\r' per line.
  windows_text.reserve(text.size() + text.size() / 40);
  for (char c : text) {
    if (c == '\n') windows_text += '\r';
    windows_text += c;
  }
  WriteDiagnosticFile(L"userdata/d3d_frame.txt", windows_text.data(), windows_text.size());
  // No call came during the window, so there is no r3 to pick and begin() could not be
  // dereferenced. The text file, with just its heading, is already written.
  if (s.r3_counts.empty()) return;
  auto best = s.r3_counts.begin();  // ascending r3: the first of equal counts is the lowest
  for (auto it = s.r3_counts.begin(); it != s.r3_counts.end(); ++it) {
    if (it->second > best->second) best = it;
  }
  Log("d3d trace: most common r3 %08X (%llu calls); %zu calls written to userdata/d3d_frame.txt",
      best->first, static_cast<unsigned long long>(best->second), s.calls.size());
  // The most common r3 need not point at memory at all.
  if (!GuestRangeCommitted(best->first, kDeviceBytes)) {
    Log("d3d trace: %08X is not %u bytes of committed guest memory; d3d_device.bin not written",
        best->first, kDeviceBytes);
    return;
  }
  WriteDiagnosticFile(L"userdata/d3d_device.bin", GuestToHost(best->first), kDeviceBytes);
}
}  // namespace

// row must be a valid index of the entry table, as it is used unchecked. The switch isn't tested
// here: while it is off, TraceD3dFrame leaves the frame at 0, and the window check below ends the
// call after the counting.
void CountD3dCall(int row, const PPCContext& ctx) {
  TraceState& s = State();
  EntryStats& e = s.stats[row];
  e.calls.fetch_add(1, std::memory_order_relaxed);
  uint8_t expected = 0;
  // The exchange succeeds for one caller until a reset, so two threads can't mix their registers
  // in first.
  if (e.first_call.compare_exchange_strong(expected, 1)) {
    const uint32_t values[7] = {Low(ctx.r3), Low(ctx.r4), Low(ctx.r5), Low(ctx.r6),
                                Low(ctx.r7), Low(ctx.r8), Low(ctx.lr)};
    for (int i = 0; i < 7; ++i) e.first[i] = values[i];
  }
  const uint32_t frame = s.frame.load(std::memory_order_relaxed);
  // Leaving before the lock keeps calls outside the window from waiting on each other.
  if (frame < kWindowFirst || frame > kWindowLast) return;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.r3_counts[Low(ctx.r3)] += 1;
  if (frame == kWindowLast && s.calls.size() < kMaxRecordedCalls) {
    s.calls.push_back({D3dEntryTable()[row].guest, Low(ctx.r3), Low(ctx.r4), Low(ctx.r5), Low(ctx.r6),
                       Low(ctx.r7), Low(ctx.r8), Low(ctx.lr)});
  }
}

void TraceD3dFrame() {
  if (!D3dDiagnosticSwitches().trace) return;
  TraceState& s = State();
  // fetch_add returns the number of the frame that just ended: 239 opens the window and 299 closes
  // it.
  const uint32_t old = s.frame.fetch_add(1);
  if (old == kWindowFirst - 1) {
    // With one call per frame the snapshot is 240 and the report finds 300, so (300 - 240) / 60
    // gives 1.00 per frame.
    for (EntryStats& e : s.stats) e.calls_at_window_start = e.calls.load();
  } else if (old == kWindowLast) {
    WriteReport(s);
  }
}

void ResetD3dTraceForTests() {
  TraceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (EntryStats& e : s.stats) {
    e.calls = 0;
    e.calls_at_window_start = 0;
    e.first_call = 0;
    for (uint32_t& v : e.first) v = 0;
  }
  s.r3_counts.clear();
  s.calls.clear();
  s.frame = 0;
}

uint64_t D3dEntryCalls(int row) { return State().stats[row].calls.load(); }
