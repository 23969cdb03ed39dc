// The kernel as a game uses it: the entry (on thread "main") keeps a TLS
// value, starts a second thread suspended and resumes it, lets it wait on an
// event, contends with it for a critical section, takes a mutant after it,
// waits for its semaphore release and for its end, runs an APC and a DPC,
// and answers GV_STANDIN_EXIT (hexadecimal, default 600D) when every step
// worked, else 0xBAD00000 + the first failed step. The image must have a
// TLS record whose template starts with the word 7E000000.
#include <cstdlib>
#include <initializer_list>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

namespace {
// Offsets in the scenario's block of guest memory.
enum : uint32_t {
  kEventHandle = 0x00,
  kSemaphoreHandle = 0x04,
  kMutantHandle = 0x08,
  kThreadHandle = 0x0C,
  kThreadId = 0x10,
  kWorkerTlsSeen = 0x14,
  kCounter = 0x18,
  kApcSeen = 0x1C,
  kDpcSeen = 0x20,
  kTlsSlot = 0x24,
  kWorkerDone = 0x28,
  kTimeout = 0x30,   // 8 bytes
  kSection = 0x40,   // 28 bytes
  kKdpc = 0x60,      // 28 bytes
  kDpcEvent = 0x80,  // 16 bytes
  kBlockSize = 0x100,
};
constexpr int kRounds = 2000;

uint64_t Import(PPCContext& ctx, uint8_t* base, const char* name,
                std::initializer_list<uint64_t> args) {
  uint64_t* regs[] = {&ctx.r3, &ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7, &ctx.r8, &ctx.r9, &ctx.r10};
  int i = 0;
  for (uint64_t a : args) *regs[i++] = a;
  standin::CallImport(ctx, base, name);
  return ctx.r3;
}

uint32_t Get(uint8_t* base, uint32_t block, uint32_t offset) {
  return LoadBE32(base + block + offset);
}
void Put(uint8_t* base, uint32_t block, uint32_t offset, uint32_t v) {
  StoreBE32(base + block + offset, v);
}

void CountUnderSection(PPCContext& ctx, uint8_t* base, uint32_t block) {
  for (int i = 0; i < kRounds; ++i) {
    Import(ctx, base, "RtlEnterCriticalSection", {block + kSection});
    const uint32_t n = Get(base, block, kCounter);
    // A little work inside the section, so the other thread has to wait.
    for (int spin = 0; spin < 20; ++spin) __asm__ volatile("pause");
    Put(base, block, kCounter, n + 1);
    Import(ctx, base, "RtlLeaveCriticalSection", {block + kSection});
  }
}

uint32_t ExitCodeWanted() {
  const char* text = std::getenv(standin::kExitCodeVariable);
  return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 16)) : 0x600D;
}
}  // namespace

// r3 = the block. Answers 0x55.
STANDIN_FUNCTION(standin::kWorkerOffset, Worker) {
  const uint32_t block = static_cast<uint32_t>(ctx.r3);
  Put(base, block, kWorkerTlsSeen,
      static_cast<uint32_t>(Import(ctx, base, "KeTlsGetValue", {Get(base, block, kTlsSlot)})));
  Import(ctx, base, "NtWaitForSingleObjectEx", {Get(base, block, kEventHandle), 1, 0, 0});
  CountUnderSection(ctx, base, block);
  Import(ctx, base, "NtReleaseSemaphore", {Get(base, block, kSemaphoreHandle), 1, 0});
  Put(base, block, kWorkerDone, 1);
  ctx.r3 = 0x55;
}

// r3 = the block, r4, r5 the other arguments.
STANDIN_FUNCTION(standin::kApcRoutineOffset, ApcRoutine) {
  Put(base, static_cast<uint32_t>(ctx.r3), kApcSeen, static_cast<uint32_t>(ctx.r4 + ctx.r5));
}

// r3 KDPC, r4 context (the block), r5 and r6 the system arguments.
STANDIN_FUNCTION(standin::kDpcRoutineOffset, DpcRoutine) {
  const uint32_t block = static_cast<uint32_t>(ctx.r4);
  Put(base, block, kDpcSeen, static_cast<uint32_t>(ctx.r3 == block + kKdpc ? ctx.r5 + ctx.r6 : 0));
  Import(ctx, base, "KeSetEvent", {block + kDpcEvent, 1, 0});
}

STANDIN_SCENARIO(threads) {
  const uint32_t block = static_cast<uint32_t>(Import(ctx, base, "ExAllocatePool", {kBlockSize}));
  if (block == 0) return void(ctx.r3 = 0xBAD00001);
  for (uint32_t i = 0; i < kBlockSize; i += 4) Put(base, block, i, 0);
  uint32_t step = 1;
  auto check = [&](bool ok) {
    ++step;
    return ok;
  };
  bool ok = true;

  // The TLS area starts with the image's template (the demo image's first
  // template word is 7E000000).
  ok = ok && check(LoadBE32(base + LoadBE32(base + static_cast<uint32_t>(ctx.r13))) == 0x7E000000);

  // TLS: the slot's value belongs to this thread.
  const uint32_t slot = static_cast<uint32_t>(Import(ctx, base, "KeTlsAlloc", {}));
  Put(base, block, kTlsSlot, slot);
  ok = ok && check(slot < 64);
  ok = ok && check(Import(ctx, base, "KeTlsSetValue", {slot, 0x7150}) == 1);

  // Objects and the section.
  ok = ok && check(Import(ctx, base, "NtCreateEvent", {block + kEventHandle, 0, 0, 0}) == 0);
  ok =
      ok && check(Import(ctx, base, "NtCreateSemaphore", {block + kSemaphoreHandle, 0, 0, 1}) == 0);
  ok = ok && check(Import(ctx, base, "NtCreateMutant", {block + kMutantHandle, 0, 1}) == 0);
  Import(ctx, base, "RtlInitializeCriticalSection", {block + kSection});

  // The second thread, created suspended.
  ok = ok && check(Import(ctx, base, "ExCreateThread",
                          {block + kThreadHandle, 0, block + kThreadId, 0,
                           standin::MainCode(standin::kWorkerOffset), block, 1}) == 0);
  const uint32_t thread = Get(base, block, kThreadHandle);
  ok = ok && check(Import(ctx, base, "NtResumeThread", {thread, 0}) == 0);

  // It waits for the event; then both count under the section.
  ok = ok && check(Import(ctx, base, "NtSetEvent", {Get(base, block, kEventHandle), 0}) == 0);
  CountUnderSection(ctx, base, block);
  ok = ok && check(Import(ctx, base, "NtReleaseMutant", {Get(base, block, kMutantHandle), 0}) == 0);
  ok = ok && check(Import(ctx, base, "NtWaitForSingleObjectEx",
                          {Get(base, block, kMutantHandle), 1, 0, 0}) == 0);
  ok = ok && check(Import(ctx, base, "NtReleaseMutant", {Get(base, block, kMutantHandle), 0}) == 0);
  ok = ok && check(Import(ctx, base, "NtWaitForSingleObjectEx",
                          {Get(base, block, kSemaphoreHandle), 1, 0, 0}) == 0);
  ok = ok && check(Import(ctx, base, "NtWaitForSingleObjectEx", {thread, 1, 0, 0}) == 0);
  ok = ok && check(Get(base, block, kWorkerDone) == 1);
  ok = ok && check(Get(base, block, kCounter) == 2 * kRounds);
  ok = ok && check(Get(base, block, kWorkerTlsSeen) == 0);
  ok = ok && check(Import(ctx, base, "KeTlsGetValue", {slot}) == 0x7150);
  ok = ok && check(Import(ctx, base, "NtClose", {thread}) == 0);

  // An APC to this thread runs in an alertable delay.
  ok = ok &&
       check(Import(ctx, base, "NtQueueApcThread",
                    {0xFFFFFFFE, standin::MainCode(standin::kApcRoutineOffset), block, 3, 4}) == 0);
  StoreBE64(base + block + kTimeout, static_cast<uint64_t>(-50'000'000ll));  // 5 s
  ok = ok && check(Import(ctx, base, "KeDelayExecutionThread", {1, 1, block + kTimeout}) == 0xC0);
  ok = ok && check(Get(base, block, kApcSeen) == 7);

  // A DPC sets a guest event record this thread waits on.
  base[block + kDpcEvent] = 0;  // notification event, not signalled
  Import(ctx, base, "KeInitializeDpc",
         {block + kKdpc, standin::MainCode(standin::kDpcRoutineOffset), block});
  ok = ok && check(Import(ctx, base, "KeInsertQueueDpc", {block + kKdpc, 10, 20}) == 1);
  ok = ok && check(Import(ctx, base, "KeWaitForSingleObject",
                          {block + kDpcEvent, 0, 1, 0, block + kTimeout}) == 0);
  ok = ok && check(Get(base, block, kDpcSeen) == 30);

  ctx.r3 = ok ? ExitCodeWanted() : 0xBAD00000 + step;
}
