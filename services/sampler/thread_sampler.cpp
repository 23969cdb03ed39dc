/*
 * Samples the call stacks of chosen threads and logs where they spend their time.
 * SampleThreadIfListed checks the calling thread against the VOSK_SAMPLE list, and
 * StartThreadSampler gives it a sampler thread of its own. That thread suspends its target about
 * every millisecond, walks up to six frames and resumes it. At the end of a period ReportPeriod
 * turns the stored addresses into functions and logs their shares. Names are looked up only then,
 * with the target running, because a suspended thread may hold a lock that the lookup needs.
 */
#include "services/sampler/thread_sampler.h"

#include <windows.h>
// dbghelp.h needs windows.h first.
#include <dbghelp.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/log/log.h"
#include "runtime/memory/srw_lock.h"
#include "services/sampler/unwind_tables.h"

namespace {

// Bounds the buffer of each sampler: 20000 samples of six 8-byte addresses are 960,000 bytes. A
// full buffer ends the period early.
constexpr uint32_t kMaxSamples = 20000;
constexpr int kDepth = 6;
constexpr size_t kTopFunctions = 15;
constexpr size_t kTopChains = 12;
constexpr int kChainNames = 4;

// Serialises the reports of all samplers and guards the symbol handler and
// its cache.
SrwMutex g_sampler_mutex;
// Made on first use and never freed, so a sampler still running at process exit doesn't find it
// destroyed.
std::unordered_map<uint64_t, std::string>* g_symbol_cache = nullptr;

void InitSymbols() {
  // The static initialiser runs once per process, however many samplers start. Callers hold
  // g_sampler_mutex because the dbghelp functions are single-threaded.
  static const bool done = [] {
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    SymInitialize(GetCurrentProcess(), nullptr, TRUE);
    return true;
  }();
  (void)done;
}

// Called with g_sampler_mutex held.
const std::string& SymbolName(uint64_t address) {
  if (!g_symbol_cache) g_symbol_cache = new std::unordered_map<uint64_t, std::string>();
  auto it = g_symbol_cache->find(address);
  if (it != g_symbol_cache->end()) return it->second;
  // SYMBOL_INFO ends in a one-character name array; the 256 extra bytes hold the rest of the name.
  alignas(SYMBOL_INFO) char buffer[sizeof(SYMBOL_INFO) + 256];
  std::memset(buffer, 0, sizeof buffer);
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(buffer);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = 255;
  DWORD64 displacement = 0;
  std::string name = "?";
  if (SymFromAddr(GetCurrentProcess(), address, &displacement, symbol) && symbol->NameLen > 0) {
    name.assign(symbol->Name, std::min<size_t>(symbol->NameLen, 255));
  }
  // A failed lookup is cached as "?" too, so it isn't repeated. The returned reference survives
  // later inserts because unordered_map doesn't move its elements.
  return g_symbol_cache->emplace(address, std::move(name)).first->second;
}

// Addresses from the innermost frame outwards; a 0 ends the list when there are fewer than kDepth.
struct Sample {
  uint64_t address[kDepth];
};

template <typename Key>
std::vector<std::pair<Key, uint32_t>> Highest(const std::map<Key, uint32_t>& counts, size_t n) {
  std::vector<std::pair<Key, uint32_t>> sorted(counts.begin(), counts.end());
  // Stable, so equal counts stay in key order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > n) sorted.resize(n);
  return sorted;
}

void PrintTopFunctions(uint32_t thread_id, const std::map<uint64_t, uint32_t>& counts,
                       const char* label, size_t samples) {
  for (const auto& [address, count] : Highest(counts, kTopFunctions)) {
    Log("sample thread %u %s %5.1f%%  %s", thread_id, label, count * 100.0 / samples,
        SymbolName(address).c_str());
  }
}

void ReportPeriod(uint32_t thread_id, const UnwindTables& tables, const Sample* samples,
                  size_t count) {
  std::lock_guard<SrwMutex> lock(g_sampler_mutex);
  std::map<uint64_t, uint32_t> self;
  std::map<uint64_t, uint32_t> inclusive;
  std::map<std::string, uint32_t> chains;
  for (size_t i = 0; i < count; ++i) {
    uint64_t fn[kDepth] = {};
    int depth = 0;
    while (depth < kDepth && samples[i].address[depth] != 0) {
      // Reducing an address to its function's start lets samples from different places in one
      // function count together.
      fn[depth] = FunctionStart(tables, samples[i].address[depth]);
      ++depth;
    }
    if (depth == 0) continue;
    self[fn[0]]++;
    for (int d = 0; d < depth; ++d) {
      // Counts a function once per sample even when it recurses: in A, B, A the second A is found
      // before index 2 and skipped. So no "incl" share exceeds 100%.
      if (std::find(fn, fn + d, fn[d]) == fn + d) inclusive[fn[d]]++;
    }
    std::string chain;
    for (int d = 0; d < depth && d < kChainNames; ++d) {
      if (d) chain += " <- ";
      chain += SymbolName(fn[d]);
    }
    chains[chain]++;
  }
  Log("sample thread %u: %zu samples", thread_id, count);
  // The percentages divide by count.
  if (count == 0) return;
  PrintTopFunctions(thread_id, self, "self", count);
  PrintTopFunctions(thread_id, inclusive, "incl", count);
  for (const auto& [chain, n] : Highest(chains, kTopChains)) {
    Log("sample thread %u %s %5.1f%%  %s", thread_id, "chain", n * 100.0 / count, chain.c_str());
  }
}

// One sample of a suspended thread: its instruction pointer and up to five
// callers. Uses only the copied unwind tables and the stack; no allocation
// and no loader call while the thread is stopped.
void TakeSample(const UnwindTables& tables, CONTEXT& context, Sample& out) {
  std::memset(&out, 0, sizeof out);
  out.address[0] = context.Rip;
  for (int d = 1; d < kDepth; ++d) {
    const uint64_t pc = out.address[d - 1];
    uint64_t image_base = 0;
    const RUNTIME_FUNCTION* entry = pc ? tables.Lookup(pc, &image_base) : nullptr;
    // An address without a table entry ends the walk; the remaining addresses stay 0 from the
    // memset.
    if (!entry) break;
    void* handler_data = nullptr;
    DWORD64 establisher = 0;
    // Replaces the registers in context with those of the caller, so each pass continues from the
    // one before.
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, pc, const_cast<RUNTIME_FUNCTION*>(entry),
                     &context, &handler_data, &establisher, nullptr);
    out.address[d] = context.Rip;
  }
}

// Lives on the heap because StartThreadSampler may return before the new thread reads it.
struct SamplerStart {
  uint32_t host_thread_id;
  uint32_t thread_id;
  uint32_t period_ms;
};

DWORD WINAPI SamplerThread(void* parameter) {
  // Copied and freed at once: the thread owns the block from here on, so the early return below
  // leaks nothing.
  const SamplerStart start = *static_cast<SamplerStart*>(parameter);
  delete static_cast<SamplerStart*>(parameter);
  HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION | THREAD_GET_CONTEXT | THREAD_SUSPEND_RESUME,
                             FALSE, start.host_thread_id);
  if (!thread) return 0;
  {
    std::lock_guard<SrwMutex> lock(g_sampler_mutex);
    InitSymbols();
  }
  // With the default timer resolution Sleep(1) can last about 15 ms, which would give far fewer
  // samples.
  timeBeginPeriod(1);
  UnwindTables tables;
  tables.Capture();
  // Allocated before the first suspension: a stopped target may hold the heap lock, and allocating
  // then could deadlock.
  std::unique_ptr<Sample[]> samples(new Sample[kMaxSamples]());

  bool finished = false;
  while (!finished) {
    const uint64_t period_start = GetTickCount64();
    size_t count = 0;
    for (;;) {
      // The count test also keeps samples[count] inside the buffer.
      if (GetTickCount64() - period_start >= start.period_ms || count >= kMaxSamples) break;
      Sleep(1);
      DWORD exit_code = 0;
      // The open handle outlives the thread, so its end is seen by the exit code.
      if (!GetExitCodeThread(thread, &exit_code) || exit_code != STILL_ACTIVE ||
          SuspendThread(thread) == static_cast<DWORD>(-1)) {
        // Leaves only the inner loop, so the samples of the unfinished period are still reported.
        finished = true;
        break;
      }
      alignas(16) CONTEXT context;
      std::memset(&context, 0, sizeof context);
      // The control part holds Rip and Rsp, the integer part the saved registers that unwinding
      // may need to find a caller's frame.
      context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
      // SuspendThread may return before the thread has stopped; this call waits until it has. On
      // failure the thread must still be resumed, or it would stay stopped.
      if (!GetThreadContext(thread, &context)) {
        ResumeThread(thread);
        continue;
      }
      TakeSample(tables, context, samples[count]);
      ResumeThread(thread);
      ++count;
    }
    ReportPeriod(start.thread_id, tables, samples.get(), count);
  }
  CloseHandle(thread);
  return 0;
}

const std::vector<std::string>& SampleList() {
  // The variable is read once per process, so later changes to it have no effect.
  static const std::vector<std::string>* list = [] {
    const char* value = std::getenv("VOSK_SAMPLE");
    return new std::vector<std::string>(value ? ParseSampleList(value) : std::vector<std::string>());
  }();
  return *list;
}

}  // namespace

std::vector<std::string> ParseSampleList(std::string_view value) {
  std::vector<std::string> list;
  size_t start = 0;
  // An empty entry between commas is kept, but a trailing comma adds none: "3,,Main," gives "3",
  // "" and "Main".
  while (start < value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    list.emplace_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  return list;
}

bool SampleListMatches(const std::vector<std::string>& list, uint32_t thread_id, const char* name) {
  const std::string id = std::to_string(thread_id);
  for (const std::string& entry : list) {
    // The id is compared as decimal text, so "07" doesn't match thread 7.
    if (entry == id || (name && entry == name)) return true;
  }
  return false;
}

void SampleThreadIfListed(uint32_t thread_id, const char* name) {
  if (SampleListMatches(SampleList(), thread_id, name)) {
    // Must run on the thread to be sampled, since that thread's own host id is passed on.
    StartThreadSampler(GetCurrentThreadId(), thread_id);
  }
}

void StartThreadSampler(uint32_t host_thread_id, uint32_t thread_id, uint32_t period_ms) {
  auto* start = new SamplerStart{host_thread_id, thread_id, period_ms};
  HANDLE sampler = CreateThread(nullptr, 0, &SamplerThread, start, 0, nullptr);
  if (!sampler) {
    // No thread took over the block, so it is freed here.
    delete start;
    return;
  }
  // Closing the handle doesn't stop the sampler, which runs until its target ends.
  CloseHandle(sampler);
}
