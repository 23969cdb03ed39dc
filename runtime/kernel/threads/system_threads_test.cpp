// DPCs, service threads and XAM tasks: guest code the system runs on
// threads of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/binding/guest_import.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/threads/service_threads.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "runtime/log/log.h"
#include "tests/support/log_capture.h"

namespace {
using namespace kerneltest;

// One call of DpcBody seen from inside: the routine that ran, its argument registers, stack and
// PCR pointers, and its thread. Recording them leaves the checking to the test's own thread.
struct DpcRun {
  uint32_t routine, r3, r4, r5, r6, r1, r13;
  std::string thread_name;
  kernel::GuestThread* thread;
};
// Guards g_runs, which the routines append to from threads other than the test's.
std::mutex g_runs_mutex;
std::vector<DpcRun> g_runs;

// Routine is compiled into each instance, so a recorded 1 or 2 tells which installed function was
// really called.
template <uint32_t Routine>
void DpcBody(PPCContext& ctx, uint8_t*) {
  std::lock_guard<std::mutex> hold(g_runs_mutex);
  g_runs.push_back({Routine, static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                    static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6),
                    static_cast<uint32_t>(ctx.r1), static_cast<uint32_t>(ctx.r13),
                    CurrentThreadName(), CurrentGuestThread()});
}

// Polls 2000 times with 5 ms sleeps, so it gives up after roughly ten seconds and returns whatever
// has arrived. Callers must check the size before indexing. The result is a copy, so later runs
// don't change it.
std::vector<DpcRun> WaitForRuns(size_t n) {
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard<std::mutex> hold(g_runs_mutex);
      if (g_runs.size() >= n) return g_runs;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::lock_guard<std::mutex> hold(g_runs_mutex);
  return g_runs;
}

class SystemThreads : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    std::lock_guard<std::mutex> hold(g_runs_mutex);
    g_runs.clear();
    first_ = InstallTestFunction(20, &DpcBody<1>);
    second_ = InstallTestFunction(21, &DpcBody<2>);
  }
  // Arguments go in and results come out through the registers of the shared ctx_, so r3 has to be
  // loaded again before a call that takes it.
  void Call(const char* name) { FindGuestImport(name)(ctx_, GuestBase()); }
  uint32_t first_ = 0, second_ = 0;
};

TEST_F(SystemThreads, DpcsRunInOrderWithTheArgumentsOfEachInsert) {
  testkit::LogCapture log;
  const uint32_t kdpc = RuntimeHeapAlloc(28, 16);
  ctx_.r3 = kdpc;
  ctx_.r4 = first_;
  ctx_.r5 = 0xC0;
  Call("KeInitializeDpc");
  EXPECT_EQ(LoadBE16(GuestToHost(kdpc)), 19);
  EXPECT_EQ(LoadBE32(GuestToHost(kdpc + 12)), first_);
  EXPECT_EQ(LoadBE32(GuestToHost(kdpc + 16)), 0xC0u);
  for (uint32_t i = 1; i <= 2; ++i) {
    ctx_.r3 = kdpc;
    ctx_.r4 = 0xA0 + i;
    ctx_.r5 = 0xB0 + i;
    Call("KeInsertQueueDpc");
    EXPECT_EQ(ctx_.r3, 1u);
  }
  // A routine changed in the record after initialisation is the one that runs.
  StoreBE32(GuestToHost(kdpc + 12), second_);
  ctx_.r3 = kdpc;
  ctx_.r4 = 0xA3;
  ctx_.r5 = 0xB3;
  Call("KeInsertQueueDpc");

  const std::vector<DpcRun> runs = WaitForRuns(3);
  ASSERT_EQ(runs.size(), 3u);
  // Inserts were numbered from 1, so run 0 must carry 0xA1 and 0xB1, and run 2 0xA3 and 0xB3. Runs
  // 0 and 1 must be routine 1 even if the record was changed before they ran, so the routine has
  // to be taken at insert time.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i].routine, i < 2 ? 1u : 2u);
    EXPECT_EQ(runs[i].r3, kdpc);
    EXPECT_EQ(runs[i].r4, 0xC0u);
    EXPECT_EQ(runs[i].r5, 0xA1 + i);
    EXPECT_EQ(runs[i].r6, 0xB1 + i);
    EXPECT_EQ(runs[i].thread_name, "dpc");
    ASSERT_NE(runs[i].thread, nullptr);
    const kernel::GuestThread& t = *runs[i].thread;
    EXPECT_EQ(runs[i].r13, t.pcr);
    // 256 below the stack top, rounded down to 16, then 256 lower: a top of 0x40041400 gives
    // 0x40041200.
    EXPECT_EQ(runs[i].r1, ((t.stack_base + t.stack_size - 256) & ~15u) - 256);
    EXPECT_EQ(t.stack_size, 0x40000u);
  }
  // The record holds the last insert's arguments only, so the first two runs can't have got theirs
  // from it afterwards.
  EXPECT_EQ(LoadBE32(GuestToHost(kdpc + 20)), 0xA3u);
  EXPECT_EQ(LoadBE32(GuestToHost(kdpc + 24)), 0xB3u);
  // StartServiceThread would have logged this text, so a count of 0 shows that the dpc thread is
  // started another way.
  EXPECT_EQ(log.Count("service thread dpc"), 0u);
}

TEST_F(SystemThreads, ServiceThreadRunsItsBodyOnAGuestContext) {
  testkit::LogCapture log;
  std::atomic<bool> done{false};
  uint32_t r1 = 0, r13 = 0;
  kernel::GuestThread* thread = nullptr;
  StartServiceThread("svc", [&](PPCContext& ctx) {
    r1 = static_cast<uint32_t>(ctx.r1);
    r13 = static_cast<uint32_t>(ctx.r13);
    thread = CurrentGuestThread();
    // Set last: once the test thread sees true, it also sees the plain variables written before
    // it.
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(done);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(r13, thread->pcr);
  EXPECT_EQ(r1, thread->stack_base + 0x40000 - 256);
  // Returning from the body doesn't mark the record as exited, and the record is never freed, so
  // it can still be read here.
  EXPECT_FALSE(thread->exited);
  EXPECT_EQ(ThreadByKthread(thread->kthread), thread);
  char line[96];
  std::snprintf(line, sizeof line, "service thread svc: id %u, host tid %lu", thread->id,
                static_cast<unsigned long>(thread->host_thread_id));
  // The line is logged before the body starts, so it is there once done is true.
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
}

TEST_F(SystemThreads, XamTaskRunsTheCallbackOnAThreadOfItsOwn) {
  testkit::LogCapture log;
  ctx_.r3 = first_;
  ctx_.r4 = 0x5EED;
  ctx_.r5 = 0;
  ctx_.r6 = 0;  // no handle wanted
  Call("XamTaskSchedule");
  EXPECT_EQ(ctx_.r3, 0u);
  std::vector<DpcRun> runs = WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].r3, 0x5EEDu);
  EXPECT_EQ(runs[0].thread_name, "xamtask");
  EXPECT_EQ(runs[0].thread->stack_size, 0x40000u);
  char line[96];
  std::snprintf(line, sizeof line, "XamTaskSchedule: callback %08X message 00005EED -> thread %u",
                first_, runs[0].thread->id);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();

  const uint32_t out = RuntimeHeapAlloc(4, 4);
  ctx_.r3 = first_;
  ctx_.r4 = 1;
  ctx_.r6 = out;
  Call("XamTaskSchedule");
  const uint32_t handle = LoadBE32(GuestToHost(out));
  EXPECT_NE(dynamic_cast<kernel::GuestThread*>(ObjectFromHandle(handle)), nullptr);
  Call("XamTaskShouldExit");
  EXPECT_EQ(ctx_.r3, 0u);
  // XamTaskShouldExit replaced the handle in r3 with its answer.
  ctx_.r3 = handle;
  Call("XamTaskCloseHandle");
  EXPECT_EQ(ctx_.r3, 0u);
  ctx_.r3 = handle;
  Call("XamTaskCloseHandle");
  EXPECT_EQ(ctx_.r3, kStatusInvalidHandle);
  // Lets the second task record its run now, so that it doesn't land in g_runs after the next test
  // has cleared it.
  WaitForRuns(2);
}

}  // namespace
