/*
 * Counts calls of imports that have no implementation and answers them with 0.
 * ReportUnimplementedImport adds to one process-wide table, which the other two functions read
 * under the same lock, taken shared.
 */
#include "runtime/binding/unimplemented_imports.h"

#include <windows.h>

#include <map>

#include "runtime/log/log.h"
#include "runtime/startup_steps.h"

namespace {
constexpr uint64_t kLoggedCalls = 50;

// Entries are made by the first call of a name and never removed.
struct Counters {
  SRWLOCK lock = SRWLOCK_INIT;
  // std::less<> lets find take the C string directly, so a std::string is built only for a new
  // name.
  std::map<std::string, uint64_t, std::less<>> counts;
};
Counters& TheCounters() {
  static Counters counters;  // freed at exit
  return counters;
}
}  // namespace

void ReportUnimplementedImport(PPCContext& ctx, const char* import_name) {
  RecordEvent(import_name, static_cast<uint32_t>(ctx.lr), static_cast<uint32_t>(ctx.r3));
  Counters& c = TheCounters();
  uint64_t n;
  AcquireSRWLockExclusive(&c.lock);
  auto it = c.counts.find(import_name);
  if (it == c.counts.end()) it = c.counts.emplace(import_name, 0).first;
  // n is the count before this call. It is taken under the lock, so each call of a name gets its
  // own number and just one sees 49 and logs the closing note as the 50th.
  n = it->second++;
  ReleaseSRWLockExclusive(&c.lock);
  if (n + 1 <= kLoggedCalls) {
    Log("import %-36s r3=%08X r4=%08X r5=%08X r6=%08X lr=%08X%s", import_name,
        static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
        static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
        static_cast<uint32_t>(ctx.lr),
        n + 1 == kLoggedCalls ? "  (further calls only counted)" : "");
  }
  // Set last, because the log line above shows r3 as the caller passed it.
  ctx.r3 = 0;
}

std::vector<std::pair<std::string, uint64_t>> UnimplementedImportCounts() {
  Counters& c = TheCounters();
  AcquireSRWLockShared(&c.lock);
  std::vector<std::pair<std::string, uint64_t>> out(c.counts.begin(), c.counts.end());
  ReleaseSRWLockShared(&c.lock);
  return out;
}

void PrintUnimplementedImports() {
  Counters& c = TheCounters();
  AcquireSRWLockShared(&c.lock);
  Log("unimplemented imports called: %zu distinct", c.counts.size());
  for (const auto& [name, count] : c.counts) {
    Log("  %8llu  %s", static_cast<unsigned long long>(count), name.c_str());
  }
  ReleaseSRWLockShared(&c.lock);
}
