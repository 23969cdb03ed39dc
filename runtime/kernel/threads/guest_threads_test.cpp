// Guest threads: their guest blocks, start-up, exit codes, suspension,
// priorities, TLS slots, GuestCall and APC delivery.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/binding/guest_import.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/kernel/threads/thread_lifecycle.h"
#include "runtime/kernel/objects/waits.h"
#include "runtime/log/log.h"
#include "tests/support/log_capture.h"

namespace {
using namespace kerneltest;

// A failed ASSERT leaves only this helper, not the test that called it; the test then goes on with
// its registers unchanged.
void Import(const char* name, PPCContext& ctx) {
  PPCFunc* f = FindGuestImport(name);
  ASSERT_NE(f, nullptr) << name;
  f(ctx, GuestBase());
}

// What the last thread body saw, and a gate it can wait on.
struct Seen {
  // lr starts at 1 so that a recorded 0 must have come from a thread body.
  std::atomic<uint64_t> r1{0}, r3{0}, r4{0}, r13{0}, lr{1};
  std::atomic<int> runs{0};
  // While false, RecordingBody stays in its loop, which keeps the thread alive for as long as a
  // test needs it.
  std::atomic<bool> go{true};
};
Seen g_seen;

// Stores the entry registers before waiting at the gate and counts the run after it, so runs goes
// up only once the gate is open. The 5 left in r3 becomes the thread's exit code.
void RecordingBody(PPCContext& ctx, uint8_t*) {
  g_seen.r1 = ctx.r1;
  g_seen.r3 = ctx.r3;
  g_seen.r4 = ctx.r4;
  g_seen.r13 = ctx.r13;
  g_seen.lr = ctx.lr;
  while (!g_seen.go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_seen.runs += 1;
  ctx.r3 = 5;
}

// ExTerminateThread leaves by throwing ThreadExit, so the exit code must be 0x77 and not the 1 set
// after the call.
void TerminatingBody(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = 0x77;
  Import("ExTerminateThread", ctx);
  ctx.r3 = 1;  // never reached
  (void)base;
}

// Starts real guest threads whose entry points are host functions placed in the guest function
// table. Slots 0 and 1 are taken here; GuestCalls adds 2 and 3.
class GuestThreads : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    // Null brings back RunApcEntry in place of the recorder that KernelTest::SetUp has just
    // installed, so this must come after that call.
    SetApcRunner(nullptr);  // APCs run as guest calls
    g_seen.runs = 0;
    g_seen.go = true;
    recording_ = InstallTestFunction(0, &RecordingBody);
    terminating_ = InstallTestFunction(1, &TerminatingBody);
  }
  void TearDown() override { SetApcRunner(&RecordApc); }

  // ExCreateThread; answers the handle.
  uint32_t Create(uint32_t start, uint32_t context, uint32_t flags, uint32_t xapi = 0,
                  uint32_t stack = 0x10000, uint32_t* id = nullptr) {
    // One allocation holds both results: the handle at offset 0 and the thread id at offset 4.
    const uint32_t cells = RuntimeHeapAlloc(8, 8);
    ctx_.r3 = cells;
    ctx_.r4 = stack;
    ctx_.r5 = cells + 4;
    ctx_.r6 = xapi;
    ctx_.r7 = start;
    ctx_.r8 = context;
    ctx_.r9 = flags;
    Import("ExCreateThread", ctx_);
    EXPECT_EQ(ctx_.r3, 0u);
    if (id) *id = LoadBE32(GuestToHost(cells + 4));
    return LoadBE32(GuestToHost(cells));
  }
  // Waits without being alertable, so queued APCs don't end the wait. The limit is relative: 10000
  // ms becomes -100000000 units of 100 ns.
  uint32_t WaitHandle(uint32_t handle, int64_t timeout_ms) {
    kernel::KObject* object = ObjectFromHandle(handle);
    return WaitForObjects(ctx_, &object, 1, false, false, GuestTimeout(Ms(timeout_ms)));
  }
  uint32_t recording_ = 0, terminating_ = 0;
};

// A requested stack size and the size the thread must really get.
struct StackCase {
  uint32_t requested;
  uint32_t stack;
};
class ThreadStacks : public GuestThreads, public ::testing::WithParamInterface<StackCase> {};

TEST_P(ThreadStacks, RoundsTheRequestedSize) {
  // The closed gate keeps the new thread inside its body while the test reads its record and makes
  // a handle for it.
  g_seen.go = false;
  kernel::GuestThread* t = CreateGuestThread(GetParam().requested, recording_, 0, 0, 0, "thread");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->stack_size, GetParam().stack);
  g_seen.go = true;
  ASSERT_EQ(WaitHandle(CreateHandle(t), 10000), 0u);
}

// Sizes below 0x40000 are raised to it, and larger ones are rounded up to a multiple of 0x10000:
// 0x50000 stays, while 0x50001 becomes 0x60000.
INSTANTIATE_TEST_SUITE_P(Sizes, ThreadStacks,
                         ::testing::Values(StackCase{0, 0x40000}, StackCase{0x1000, 0x40000},
                                           StackCase{0x40000, 0x40000}, StackCase{0x50000, 0x50000},
                                           StackCase{0x50001, 0x60000},
                                           StackCase{0x60001, 0x70000}));

// Checks the layout of one block without starting a thread. With the PCR at P, the TLS area is at
// P+0x1000, the KTHREAD at P+0x1100 and the stack base at P+0x1500.
TEST_F(GuestThreads, BlockHoldsPcrTlsKthreadAndStack) {
  kernel::GuestThread t;
  t.id = 13;
  ASSERT_TRUE(BuildGuestThreadBlock(t, 0x40000));
  EXPECT_EQ(t.pcr % 4096, 0u);
  const uint8_t* pcr = GuestToHost(t.pcr);
  EXPECT_EQ(LoadBE32(pcr + 0), t.pcr + 0x1000);  // the TLS area
  EXPECT_EQ(t.kthread, t.pcr + 0x1000 + 256);    // a 256-byte TLS area without a TLS record
  EXPECT_EQ(LoadBE32(pcr + 0x100), t.kthread);
  // The processor number comes from the thread id modulo 6, so id 13 gives 1.
  EXPECT_EQ(LoadBE8(pcr + 0x10C), 13 % 6);
  EXPECT_EQ(LoadBE8(GuestToHost(t.kthread)), kernel::kTypeThread);
  EXPECT_EQ(LoadBE32(GuestToHost(t.kthread + 0x14C)), 13u);
  EXPECT_EQ(t.stack_base, t.kthread + 0x400);
  EXPECT_EQ(t.stack_size, 0x40000u);
  // Building the block also enters the thread in the table and ties the KTHREAD to its object, so
  // both lookups must lead back to t.
  EXPECT_EQ(ThreadByKthread(t.kthread), &t);
  EXPECT_EQ(ObjectFromDispatcher(t.kthread), &t);
}

// The area is 256 bytes plus the data size rounded up to 256: size 1 gives 512 and 0x101 gives
// 768. The largest size must end at 0x10000000 instead of wrapping round to a small area.
TEST_F(GuestThreads, TlsAreaFollowsTheImageRecord) {
  const uint32_t info = RuntimeHeapAlloc(16, 16);
  const uint32_t tmpl = RuntimeHeapAlloc(64, 16);
  StoreBE32(GuestToHost(info + 4), tmpl);
  struct Case {
    uint32_t data_size, template_size, area, copied;
  };
  for (const Case& c : {Case{0, 0, 256, 0}, Case{1, 1, 512, 1}, Case{0x100, 0x40, 512, 0x40},
                        Case{0x101, 0x40, 768, 0x40}, Case{0x200, 0x400, 768, 768},
                        Case{0xFFFFFFFF, 0x10, 0x10000000, 0x10}}) {
    // The record holds the template address at offset 4, the data size at 8 and the template size
    // at 12.
    StoreBE32(GuestToHost(info + 8), c.data_size);
    StoreBE32(GuestToHost(info + 12), c.template_size);
    const TlsLayout tls = TlsLayoutFrom(info);
    EXPECT_EQ(tls.area_size, c.area) << c.data_size;
    EXPECT_EQ(tls.template_size, c.copied) << c.data_size;
    EXPECT_EQ(tls.template_address, tmpl);
  }
  // A template larger than the area is cut to the area.
  StoreBE32(GuestToHost(info + 8), 0);
  StoreBE32(GuestToHost(info + 12), 0x1000);
  EXPECT_EQ(TlsLayoutFrom(info).template_size, 256u);
  // Address 0 means that the image has no TLS record, which leaves the bare 256 bytes.
  EXPECT_EQ(TlsLayoutFrom(0).area_size, 256u);
}

// Follows one thread from creation to exit: its registers at entry, its exit code, its signalled
// KTHREAD and the three log lines about it.
TEST_F(GuestThreads, RunsTheEntryAndEndsWithItsResult) {
  testkit::LogCapture log;
  uint32_t id = 0;
  const uint32_t handle = Create(recording_, 0xC0FFEE, 0, 0, 0x10000, &id);
  ASSERT_EQ(WaitHandle(handle, 10000), 0u);
  auto* t = dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(handle));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, id);
  EXPECT_EQ(t->exit_code, 5u);
  EXPECT_EQ(SignalState(t->kthread), 1);
  EXPECT_EQ(g_seen.r3, 0xC0FFEEu);
  EXPECT_EQ(g_seen.r13, t->pcr);
  // The stack starts 256 bytes below the top, rounded down to 16, less another 256: a top of
  // 0x41500 gives 0x41400 and then 0x41300.
  EXPECT_EQ(g_seen.r1, ((t->stack_base + t->stack_size - 256) & ~15u) - 256);
  EXPECT_EQ(g_seen.lr, 0u);
  // A second wait on the ended thread answers at once.
  EXPECT_EQ(WaitHandle(handle, 0), 0u);
  const std::string text = log.Text();
  char line[160];
  // The log shows the stack size as requested, 10000, although a thread gets at least 0x40000.
  std::snprintf(line, sizeof line,
                "ExCreateThread: id %u start %08X ctx 00C0FFEE stack 10000 flags 00000000 (lr ", id,
                recording_);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  std::snprintf(line, sizeof line, "thread %u start %08X ctx 00C0FFEE, host tid ", id, recording_);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  std::snprintf(line, sizeof line, "thread %u exit 00000005", id);
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

TEST_F(GuestThreads, NoGuestMemoryForTheBlockAnswersOutOfMemory) {
  const uint32_t cells = RuntimeHeapAlloc(8, 8);
  // Marker values: a failed creation must leave both result cells as they were.
  StoreBE32(GuestToHost(cells), 0xAAAA);
  StoreBE32(GuestToHost(cells + 4), 0xBBBB);
  ctx_.r3 = cells;
  ctx_.r4 = 0xF0000000;  // far more than the runtime heap holds
  ctx_.r5 = cells + 4;
  ctx_.r6 = 0;
  ctx_.r7 = recording_;
  ctx_.r8 = 0;
  ctx_.r9 = 0;
  Import("ExCreateThread", ctx_);
  EXPECT_EQ(ctx_.r3, kStatusNoMemory);
  EXPECT_EQ(LoadBE32(GuestToHost(cells)), 0xAAAAu);
  EXPECT_EQ(LoadBE32(GuestToHost(cells + 4)), 0xBBBBu);
  // Rounding this size up in 32 bits would wrap to 0, so it checks that the request still fails
  // instead of giving a tiny stack.
  EXPECT_EQ(CreateGuestThread(0xFFFFFFFF, recording_, 0, 0, 0, "thread"), nullptr);
}

// With a startup routine the thread enters there, with the start address in r3 and the context in
// r4. 0x82345678 is only passed on as a value, so no function has to exist at it.
TEST_F(GuestThreads, XapiStartupGetsTheStartAddressAndContext) {
  testkit::LogCapture log;
  const uint32_t handle = Create(0x82345678, 0x42, 0, recording_);
  ASSERT_EQ(WaitHandle(handle, 10000), 0u);
  EXPECT_EQ(g_seen.r3, 0x82345678u);
  EXPECT_EQ(g_seen.r4, 0x42u);
  EXPECT_EQ(log.Count("ctx 00000042 (via XAPI startup), host tid"), 1u);
}

TEST_F(GuestThreads, ExTerminateThreadEndsWithItsCode) {
  const uint32_t handle = Create(terminating_, 0, 0);
  ASSERT_EQ(WaitHandle(handle, 10000), 0u);
  EXPECT_EQ(dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(handle))->exit_code, 0x77u);
}

TEST_F(GuestThreads, SuspendedThreadStartsOnlyAfterResume) {
  testkit::LogCapture log;
  uint32_t id = 0;
  // Flag 1 creates the thread suspended, with a suspend count of 1.
  const uint32_t handle = Create(recording_, 0, 1, 0, 0x10000, &id);
  // The short wait must run out, which shows that the thread hasn't ended; the run count and the
  // absent log line show that it hasn't begun.
  EXPECT_EQ(WaitHandle(handle, 100), kWaitTimeout);
  EXPECT_EQ(g_seen.runs, 0);
  char start_line[64];
  std::snprintf(start_line, sizeof start_line, "thread %u start", id);
  EXPECT_EQ(log.Count(start_line), 0u);

  const uint32_t previous = RuntimeHeapAlloc(4, 4);
  ctx_.r3 = handle;
  ctx_.r4 = previous;
  Import("NtResumeThread", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);
  // The cell receives the count from before the resume, so 1 here means that this call released
  // the thread.
  EXPECT_EQ(LoadBE32(GuestToHost(previous)), 1u);
  ASSERT_EQ(WaitHandle(handle, 10000), 0u);
  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_EQ(log.Count(start_line), 1u);

  // Resuming again: count 0 is written and stays 0.
  ctx_.r3 = handle;
  ctx_.r4 = previous;
  Import("NtResumeThread", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(previous)), 0u);
  EXPECT_EQ(dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(handle))->suspend_count, 0);

  ctx_.r3 = 0x12345678;
  Import("NtResumeThread", ctx_);
  EXPECT_EQ(ctx_.r3, kStatusInvalidHandle);
}

// Needs a thread with a built block, since these imports look it up by KTHREAD address and the
// processor number is kept in its PCR.
TEST_F(GuestThreads, PriorityAndAffinity) {
  AsBuiltGuestThread self(ctx_);
  testkit::LogCapture log;
  const uint32_t kthread = self.get()->kthread;
  ctx_.r3 = kthread;
  ctx_.r4 = 17;
  Import("KeSetBasePriorityThread", ctx_);
  // The import answers the previous priority: 0 on the first call, and 17 on the second, which
  // changes nothing.
  EXPECT_EQ(ctx_.r3, 0u);
  ctx_.r3 = kthread;
  ctx_.r4 = 17;
  Import("KeSetBasePriorityThread", ctx_);
  EXPECT_EQ(ctx_.r3, 17u);
  char line[64];
  std::snprintf(line, sizeof line, "thread %u: priority 17", self.get()->id);
  EXPECT_EQ(log.Count(line), 1u);  // the unchanged value logs nothing
  ctx_.r3 = kthread;
  Import("KeQueryBasePriorityThread", ctx_);
  EXPECT_EQ(ctx_.r3, 17u);
  ctx_.r3 = 0x1230;  // no thread
  Import("KeQueryBasePriorityThread", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);

  const uint32_t previous = RuntimeHeapAlloc(4, 4);
  ctx_.r3 = kthread;
  // 0x28 is binary 101000, so bits 3 and 5 are set and processor 3 is chosen.
  ctx_.r4 = 0x28;  // lowest set bit: 3
  ctx_.r5 = previous;
  Import("KeSetAffinityThread", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(previous)), 0u);
  EXPECT_EQ(LoadBE8(GuestToHost(self.get()->pcr + 0x10C)), 3);
  ctx_.r3 = kthread;
  // Bit 6 lies past the six processors 0 to 5. The mask itself is still stored as the thread's
  // affinity.
  ctx_.r4 = 0x40;  // no processor bit: the number stays
  Import("KeSetAffinityThread", ctx_);
  EXPECT_EQ(LoadBE8(GuestToHost(self.get()->pcr + 0x10C)), 3);
  EXPECT_EQ(self.get()->affinity, 0x40u);
}

TEST_F(GuestThreads, TlsSlots) {
  AsBuiltGuestThread self(ctx_);
  std::vector<uint32_t> slots;
  // One more request than there are slots: the first 64 answer 0 to 63 in order, and the last
  // answers 0xFFFFFFFF for none left.
  for (int i = 0; i < 65; ++i) {
    Import("KeTlsAlloc", ctx_);
    slots.push_back(static_cast<uint32_t>(ctx_.r3));
  }
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(slots[i], i);
  EXPECT_EQ(slots[64], 0xFFFFFFFFu);
  // Slot 3 is the only free one after this, so the next allocation must hand it out again.
  ctx_.r3 = 3;
  Import("KeTlsFree", ctx_);
  EXPECT_EQ(ctx_.r3, 1u);
  Import("KeTlsAlloc", ctx_);
  EXPECT_EQ(ctx_.r3, 3u);
  ctx_.r3 = 64;
  Import("KeTlsFree", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);

  ctx_.r3 = 5;
  // Bit 32 is set on purpose: a slot holds 32 bits, so the value read back is 0xDEADBEEF.
  ctx_.r4 = 0x1'DEADBEEFull;
  Import("KeTlsSetValue", ctx_);
  EXPECT_EQ(ctx_.r3, 1u);
  ctx_.r3 = 5;
  Import("KeTlsGetValue", ctx_);
  EXPECT_EQ(ctx_.r3, 0xDEADBEEFu);
  // 64 is the first number past the slots; setting, reading and freeing it must all answer 0.
  ctx_.r3 = 64;
  ctx_.r4 = 1;
  Import("KeTlsSetValue", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);
  ctx_.r3 = 64;
  Import("KeTlsGetValue", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);

  // Gives all the slots back, because the check above relies on numbering that starts at 0, also
  // when the test is repeated in the same process.
  for (uint32_t i = 0; i < 64; ++i) {
    ctx_.r3 = i;
    Import("KeTlsFree", ctx_);
  }
}

// --- GuestCall and APCs -------------------------------------------------

std::vector<std::vector<uint32_t>> g_calls;  // the arguments of each call, in order

// Records r3 to r10 at indexes 0 to 7, then r1 at 8 and lr at 9. In these tests it runs on the
// test's own thread, so g_calls needs no lock.
void ArgumentsBody(PPCContext& ctx, uint8_t*) {
  g_calls.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                     static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
                     static_cast<uint32_t>(ctx.r7), static_cast<uint32_t>(ctx.r8),
                     static_cast<uint32_t>(ctx.r9), static_cast<uint32_t>(ctx.r10),
                     static_cast<uint32_t>(ctx.r1), static_cast<uint32_t>(ctx.lr)});
  // The set bit 32 shows whether a caller gets the whole 64-bit r3; the changed r31 shows whether
  // registers leak back.
  ctx.r3 = 0x1'00000099ull;
  ctx.r31 = 0x31;
}

// A KAPC kernel routine that clears the normal routine (its second argument).
void ClearingKernelRoutine(PPCContext& ctx, uint8_t* base) {
  ArgumentsBody(ctx, base);
  // Index 1 is r4, the address of the record's normal routine field, so the zero goes into the
  // KAPC itself.
  StoreBE32(GuestToHost(g_calls.back()[1]), 0);
}

// Adds bodies that record their arguments, and helpers that set up and queue KAPC records through
// the real imports.
class GuestCalls : public GuestThreads {
 protected:
  void SetUp() override {
    GuestThreads::SetUp();
    g_calls.clear();
    args_ = InstallTestFunction(2, &ArgumentsBody);
    clearing_ = InstallTestFunction(3, &ClearingKernelRoutine);
  }
  uint32_t Kapc(uint32_t kthread, uint32_t kernel_routine, uint32_t normal, uint32_t context) {
    const uint32_t kapc = RuntimeHeapAlloc(40, 16);
    ctx_.r3 = kapc;
    ctx_.r4 = kthread;
    ctx_.r5 = kernel_routine;
    // The rundown routine is a marker for the layout test; there is no function behind it, and
    // delivery doesn't read that field.
    ctx_.r6 = 0x7777;
    ctx_.r7 = normal;
    ctx_.r8 = 1;
    ctx_.r9 = context;
    Import("KeInitializeApc", ctx_);
    return kapc;
  }
  uint64_t Insert(uint32_t kapc, uint32_t a1, uint32_t a2) {
    ctx_.r3 = kapc;
    ctx_.r4 = a1;
    ctx_.r5 = a2;
    Import("KeInsertQueueApc", ctx_);
    return ctx_.r3;
  }
  uint32_t args_ = 0, clearing_ = 0;
};

TEST_F(GuestCalls, PassesArgumentsOnACopyBelowTheCallersStack) {
  // Not a multiple of 16, so the rounding shows: 0x70000108 becomes 0x70000100, and 256 less is
  // the 0x70000000 expected below.
  ctx_.r1 = 0x7000'0108;
  ctx_.lr = 0x82001234;
  ctx_.r31 = 7;
  const uint64_t answer = GuestCall(ctx_, args_, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(answer, 0x1'00000099ull);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0x7000'0000, 0}));
  EXPECT_EQ(ctx_.r31, 7u);  // nothing flows back
  EXPECT_EQ(ctx_.r1, 0x7000'0108u);
  const EventEntry last = EventsOldestFirst(CurrentEventRing()).back();
  EXPECT_STREQ(last.what, "guest call");
  EXPECT_EQ(last.a, args_);
  // The event keeps the caller's lr, although the callee itself saw 0.
  EXPECT_EQ(last.b, 0x82001234u);
}

// Queues three plain routines and then one KAPC to the calling thread, and expects a single
// alertable delay to run all four in that order.
TEST_F(GuestCalls, ApcsRunInQueueOrderOnAlertableWaits) {
  AsBuiltGuestThread self(ctx_);
  for (uint32_t i = 1; i <= 3; ++i) {
    ctx_.r3 = kCurrentThreadHandle;
    ctx_.r4 = args_;
    ctx_.r5 = i;
    ctx_.r6 = 10 * i;
    ctx_.r7 = 100 * i;
    Import("NtQueueApcThread", ctx_);
    EXPECT_EQ(ctx_.r3, 0u);
  }
  // Kernel routine 0 is skipped, so only the normal routine runs, with the normal context and the
  // two system arguments.
  const uint32_t kapc = Kapc(self.get()->kthread, 0, args_, 0xC7);
  EXPECT_EQ(Insert(kapc, 0xA1, 0xA2), 1u);
  // A refused insert must not touch the record either: the run below still sees 0xA1 and 0xA2.
  EXPECT_EQ(Insert(kapc, 0xB1, 0xB2), 0u);  // already queued
  EXPECT_EQ(LoadBE8(GuestToHost(kapc + 3)), 1);

  ctx_.r3 = 1;  // kernel mode, ignored
  ctx_.r4 = 1;  // alertable
  // The APCs are already waiting, so the delay should end at once; five seconds is only the upper
  // limit.
  ctx_.r5 = GuestTimeout(Ms(5000));
  Import("KeDelayExecutionThread", ctx_);
  EXPECT_EQ(ctx_.r3, kWaitUserApc);
  ASSERT_EQ(g_calls.size(), 4u);
  for (uint32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(g_calls[i - 1][0], i);
    EXPECT_EQ(g_calls[i - 1][1], 10 * i);
    EXPECT_EQ(g_calls[i - 1][2], 100 * i);
  }
  EXPECT_EQ(g_calls[3][0], 0xC7u);
  EXPECT_EQ(g_calls[3][1], 0xA1u);
  EXPECT_EQ(g_calls[3][2], 0xA2u);
  EXPECT_EQ(LoadBE8(GuestToHost(kapc + 3)), 0);
  EXPECT_EQ(Insert(kapc, 0xB1, 0xB2), 1u);  // after it ran it can be queued again
  EXPECT_TRUE(DeliverApcs(ctx_));
  // The call before emptied the queue, so there is nothing left to run and the answer is false.
  EXPECT_FALSE(DeliverApcs(ctx_));
}

// The kernel routine zeroes the normal routine field. As that field is read only after the kernel
// routine returns, args_ must not be called.
TEST_F(GuestCalls, KernelRoutineSeesTheRecordAndMayCancelTheNormalRoutine) {
  AsBuiltGuestThread self(ctx_);
  const uint32_t kapc = Kapc(self.get()->kthread, clearing_, args_, 0xC7);
  EXPECT_EQ(Insert(kapc, 0xA1, 0xA2), 1u);
  EXPECT_TRUE(DeliverApcs(ctx_));
  ASSERT_EQ(g_calls.size(), 1u);  // only the kernel routine ran
  EXPECT_EQ(g_calls[0][0], kapc);
  // The arguments are the addresses of the fields at offsets 24, 28, 32 and 36, not their
  // contents.
  EXPECT_EQ(g_calls[0][1], kapc + 24);
  EXPECT_EQ(g_calls[0][2], kapc + 28);
  EXPECT_EQ(g_calls[0][3], kapc + 32);
  EXPECT_EQ(g_calls[0][4], kapc + 36);
}

TEST_F(GuestCalls, KapcRecordLayoutAndUnknownThread) {
  // 0x1230 is no thread's KTHREAD: KeInitializeApc stores it unchecked, and only the insert finds
  // no thread and answers 0.
  const uint32_t kapc = Kapc(0x1230, 0x11, 0x22, 0x33);
  const uint8_t* p = GuestToHost(kapc);
  EXPECT_EQ(p[0], 18);
  EXPECT_EQ(p[2], 1);
  EXPECT_EQ(LoadBE32(p + 4), 0x1230u);
  EXPECT_EQ(LoadBE32(p + 16), 0x11u);
  EXPECT_EQ(LoadBE32(p + 20), 0x7777u);
  EXPECT_EQ(LoadBE32(p + 24), 0x22u);
  EXPECT_EQ(LoadBE32(p + 28), 0x33u);
  EXPECT_EQ(Insert(kapc, 1, 2), 0u);
  ctx_.r3 = 0x12345678;
  Import("NtQueueApcThread", ctx_);
  EXPECT_EQ(ctx_.r3, kStatusInvalidHandle);
}

TEST_F(GuestCalls, DelayWithoutLimitEndsOnlyForAnApc) {
  AsBuiltGuestThread self(ctx_);
  kernel::GuestThread* me = self.get();
  const uint32_t routine = args_;
  // The current guest thread is kept per host thread, so the queuer has to be given the record.
  // The 50 ms let the main thread enter its wait first.
  std::thread queuer([me, routine] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // QueueApc takes no lock itself and expects its caller to hold KernelMutex.
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    QueueApc(*me, {0, routine, 9, 8, 7});
  });
  ctx_.r3 = 1;
  ctx_.r4 = 1;
  ctx_.r5 = 0;  // no time limit
  Import("KeDelayExecutionThread", ctx_);
  queuer.join();
  EXPECT_EQ(ctx_.r3, kWaitUserApc);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0][0], 9u);

  // Not alertable this time, so the delay can end only by its 1 ms limit.
  ctx_.r4 = 0;
  ctx_.r5 = GuestTimeout(Ms(1));
  Import("KeDelayExecutionThread", ctx_);
  EXPECT_EQ(ctx_.r3, 0u);  // a delay that runs out answers success
}

}  // namespace
