/*
 * Tests the wait in two parts. The parameterized cases check the deadline arithmetic with fixed
 * clocks, without waiting. The WaitTest cases run real waits on objects built from guest records:
 * polls with timeout 0 show what a wait takes, and helper threads signal, queue APCs or end a
 * thread while the test thread sleeps. State shared with those helpers is changed under
 * KernelMutex or through SetEventState, and helpers are joined before the test ends.
 */
#include "runtime/kernel/objects/waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/kernel/time/guest_time.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/named_objects.h"
#include "runtime/kernel/test_support/kernel_fixture.h"

namespace {
using namespace kerneltest;
using kernel::KObject;

// Both clocks are inputs, so the expected deadline is exact. `what` is printed when a case fails.
struct DeadlineCase {
  const char* what;
  int64_t timeout;
  int64_t now_ns;
  uint64_t file_time;
  int64_t expected;
};

class DeadlineArithmetic : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(DeadlineArithmetic, ConvertsAndSaturates) {
  const DeadlineCase& c = GetParam();
  EXPECT_EQ(DeadlineFromGuestTimeout(c.timeout, c.now_ns, c.file_time), c.expected) << c.what;
}

constexpr int64_t kNow = 5'000'000'000;                 // 5 s on the host clock
constexpr uint64_t kFileNow = 134421264000000000ull;  // 2026-12-19 04:00 UTC

// The saturating rows stop at different checks. INT64_MIN overflows the multiplication by 100.
// INT64_MAX / 100 + 1 units still multiply within 64 unsigned bits but exceed INT64_MAX. One unit
// less fits, at 9223372036854775800 ns, until the 5 s of kNow are added.
INSTANTIATE_TEST_SUITE_P(
    Timeouts, DeadlineArithmetic,
    ::testing::Values(
        DeadlineCase{"zero is now", 0, kNow, kFileNow, kNow},
        DeadlineCase{"relative 1 ms", -10000, kNow, kFileNow, kNow + 1'000'000},
        DeadlineCase{"absolute 2 s ahead", static_cast<int64_t>(kFileNow + 20'000'000), kNow,
                     kFileNow, kNow + 2'000'000'000},
        DeadlineCase{"absolute in the past", static_cast<int64_t>(kFileNow - 1), kNow, kFileNow,
                     kNow},
        DeadlineCase{"most negative relative", INT64_MIN, kNow, kFileNow, kNoDeadline},
        DeadlineCase{"relative just past the multiply limit", -(INT64_MAX / 100 + 1), kNow,
                     kFileNow, kNoDeadline},
        DeadlineCase{"relative that fits only without now", -(INT64_MAX / 100), kNow, kFileNow,
                     kNoDeadline},
        DeadlineCase{"largest absolute", INT64_MAX, kNow, kFileNow, kNoDeadline}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class WaitTest : public KernelTest {
 protected:
  // Type 0 is the notification event, which stays signalled; type 1 is the synchronization event,
  // which a wait resets.
  KObject* Event(uint8_t type, bool signalled) {
    return ObjectFromDispatcher(GuestRecord(type, signalled ? 1 : 0));
  }
  // Stores the timeout in guest memory and passes its address, so the waits here also go through
  // GuestTimeoutToDeadline.
  uint32_t Wait(KObject** objects, int32_t count, bool all, bool alertable, int64_t timeout) {
    return WaitForObjects(ctx_, objects, count, all, alertable, GuestTimeout(timeout));
  }
  // Runs fn on another host thread after a short delay.
  std::thread Later(std::function<void()> fn, int ms = 30) {
    // fn is copied into the thread, but what it captured by reference must outlive the join.
    return std::thread([fn, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      fn();
    });
  }
};

TEST_F(WaitTest, WaitAnyTakesOnlyTheFirstSignalledObject) {
  KObject* events[2] = {Event(1, true), Event(1, true)};
  // Both events are signalled: the first poll takes index 0, the second finds just index 1 left,
  // and the third finds nothing.
  EXPECT_EQ(Wait(events, 2, false, false, 0), 0u);
  EXPECT_EQ(SignalState(events[0]->header), 0);
  EXPECT_EQ(SignalState(events[1]->header), 1);
  EXPECT_EQ(Wait(events, 2, false, false, 0), 1u);
  EXPECT_EQ(Wait(events, 2, false, false, 0), kWaitTimeout);
}

TEST_F(WaitTest, NotificationEventStaysSignalled) {
  KObject* event = Event(0, true);
  EXPECT_EQ(Wait(&event, 1, false, false, 0), 0u);
  EXPECT_EQ(Wait(&event, 1, false, false, 0), 0u);
}

TEST_F(WaitTest, WaitAllTakesNothingUntilEveryObjectIsSignalled) {
  KObject* events[2] = {Event(1, true), Event(1, false)};
  EXPECT_EQ(Wait(events, 2, true, false, 0), kWaitTimeout);
  EXPECT_EQ(SignalState(events[0]->header), 1);  // nothing taken
  // The first event is still signalled, so setting the second completes the pair. The 30 s limit
  // is there to end a broken wait, not to be reached.
  std::thread setter = Later([&] { SetEventState(events[1], true); });
  EXPECT_EQ(Wait(events, 2, true, false, Ms(30000)), 0u);
  setter.join();
  EXPECT_EQ(SignalState(events[0]->header), 0);
  EXPECT_EQ(SignalState(events[1]->header), 0);
}

TEST_F(WaitTest, SemaphoreCountsDownAndReleaseWakesAWaiter) {
  KObject* semaphore = ObjectFromDispatcher(GuestRecord(kernel::kTypeSemaphore, 2));
  EXPECT_EQ(Wait(&semaphore, 1, false, false, 0), 0u);
  EXPECT_EQ(Wait(&semaphore, 1, false, false, 0), 0u);
  EXPECT_EQ(Wait(&semaphore, 1, false, false, 0), kWaitTimeout);
  EXPECT_EQ(SignalState(semaphore->header), 0);
  // Does a release by hand: lock, pull, change, push, notify. Without the push the waiter's next
  // pull would read the old count from the record, and without the notify it would sleep on.
  std::thread releaser = Later([&] {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    auto* s = static_cast<kernel::KSemaphore*>(semaphore);
    s->PullState();
    s->count += 1;
    s->PushState();
    NotifyKernelWaiters();
  });
  EXPECT_EQ(Wait(&semaphore, 1, false, false, Ms(30000)), 0u);
  releaser.join();
}

TEST_F(WaitTest, MutantIsRecursiveForItsOwnerAndExcludesOthers) {
  AsGuestThread self;
  KObject* mutant = ObjectFromDispatcher(GuestRecord(kernel::kTypeMutant, 1));
  auto* m = static_cast<kernel::KMutant*>(mutant);
  EXPECT_EQ(Wait(&mutant, 1, false, false, 0), 0u);
  EXPECT_EQ(Wait(&mutant, 1, false, false, 0), 0u);
  EXPECT_EQ(m->owner, self.get());
  EXPECT_EQ(m->recursion_count, 2);
  // The header holds 1 minus the recursion count: 1 - 2 = -1 after two waits by the owner.
  EXPECT_EQ(SignalState(mutant->header), -1);
  uint32_t other_result = 0;
  // A different guest thread identity is what makes this wait fail; the owner's own wait would
  // succeed a third time.
  std::thread other([&] {
    AsGuestThread another;
    PPCContext ctx{};
    other_result = WaitForObjects(ctx, &mutant, 1, false, false, GuestTimeout(0));
  });
  other.join();
  EXPECT_EQ(other_result, kWaitTimeout);
}

TEST_F(WaitTest, WaitAllOnMixedKinds) {
  AsGuestThread self;
  KObject* objects[3] = {Event(0, true), ObjectFromDispatcher(GuestRecord(5, 1)),
                         ObjectFromDispatcher(GuestRecord(2, 1))};
  // One wait-all has a different effect on each kind: the notification event stays set, the
  // semaphore loses its one count, and the mutant becomes owned.
  EXPECT_EQ(Wait(objects, 3, true, false, 0), 0u);
  EXPECT_EQ(SignalState(objects[0]->header), 1);
  EXPECT_EQ(SignalState(objects[1]->header), 0);
  EXPECT_EQ(SignalState(objects[2]->header), 0);  // owned once
}

TEST_F(WaitTest, TimeoutsOfZeroRelativeAbsoluteAndPast) {
  KObject* event = Event(0, false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Wait(&event, 1, false, false, 0), kWaitTimeout);
  EXPECT_EQ(Wait(&event, 1, false, false, static_cast<int64_t>(HostFileTime() - 10000000)),
            kWaitTimeout);  // absolute, one second ago
  EXPECT_EQ(Wait(&event, 1, false, false, Ms(40)), kWaitTimeout);
  EXPECT_EQ(Wait(&event, 1, false, false, static_cast<int64_t>(HostFileTime() + 400000)),
            kWaitTimeout);  // absolute, 40 ms ahead
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The two timed waits last 40 ms each (400000 units of 100 ns for the absolute one). The bound
  // of 75 leaves 5 ms of slack, and the polls before them should add almost nothing.
  EXPECT_GE(elapsed, std::chrono::milliseconds(75));  // both timed waits slept
}

TEST_F(WaitTest, HugeTimeoutIsALongWaitNotAnInstantTimeout) {
  KObject* event = Event(0, false);
  // Two relative values and one absolute value, too large for the nanosecond clock. A wrapped
  // deadline would lie in the past and time out before the setter runs at 50 ms.
  for (int64_t huge : {INT64_MIN, -(INT64_MAX / 100) - 7, INT64_MAX}) {
    // The event stays signalled after the previous round, so it has to be cleared or the next wait
    // would end at once.
    SetEventState(event, false);
    std::thread setter = Later([&] { SetEventState(event, true); }, 50);
    EXPECT_EQ(Wait(&event, 1, false, false, huge), 0u) << huge;
    setter.join();
  }
}

TEST_F(WaitTest, PureDelayTimesOut) {
  auto start = std::chrono::steady_clock::now();
  // The null array is fine because count 0 means no entry is read.
  EXPECT_EQ(Wait(nullptr, 0, false, false, Ms(20)), kWaitTimeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(18));
}

// Queues under KernelMutex, which the waiter holds when it looks at apc_queue. The arguments are
// routine + 1 to routine + 3, so a swapped or lost one shows up in the recorded run.
void QueueTestApc(kernel::GuestThread* thread, uint32_t routine) {
  std::lock_guard<kernel::HostMutex> hold(KernelMutex);
  QueueApc(*thread, {0, routine, routine + 1, routine + 2, routine + 3});
}

TEST_F(WaitTest, SignalledObjectWinsOverQueuedApcs) {
  AsGuestThread self;
  QueueTestApc(self.get(), 0x82000000);
  KObject* objects[2] = {Event(0, false), Event(0, true)};
  // The wait is alertable and an APC is pending, but the signalled object at index 1 ends it
  // first. The APC stays queued for a later wait.
  EXPECT_EQ(Wait(objects, 2, false, true, Ms(1000)), 1u);
  EXPECT_TRUE(TakeRanApcs().empty());
  EXPECT_EQ(self.get()->apc_queue.size(), 1u);
}

TEST_F(WaitTest, AlertableWaitRunsQueuedApcsInOrderAndAnswersC0) {
  AsGuestThread self;
  QueueTestApc(self.get(), 0x82000010);
  QueueTestApc(self.get(), 0x82000020);
  QueueTestApc(self.get(), 0x82000030);
  KObject* event = Event(0, false);
  // Non-alertable waits never run APCs.
  EXPECT_EQ(Wait(&event, 1, false, false, 0), kWaitTimeout);
  EXPECT_TRUE(TakeRanApcs().empty());
  // An expired timeout loses against queued APCs.
  EXPECT_EQ(Wait(&event, 1, false, true, 0), kWaitUserApc);
  const auto ran = TakeRanApcs();
  // One alertable wait drains the whole queue, first in, first out.
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[0].routine, 0x82000010u);
  EXPECT_EQ(ran[1].routine, 0x82000020u);
  EXPECT_EQ(ran[2].routine, 0x82000030u);
  EXPECT_EQ(ran[2].argument1, 0x82000031u);
  EXPECT_EQ(ran[2].argument3, 0x82000033u);
  EXPECT_TRUE(self.get()->apc_queue.empty());
}

TEST_F(WaitTest, ApcQueuedFromAnotherThreadEndsAnInfiniteAlertableWait) {
  AsGuestThread self;
  kernel::GuestThread* target = self.get();
  std::thread queuer = Later([&] { QueueTestApc(target, 0x82000040); });
  // No objects and no time limit: the queued APC is the one thing that can end this wait, so
  // queueing must also wake the sleeper.
  EXPECT_EQ(WaitForObjects(ctx_, nullptr, 0, false, true, 0), kWaitUserApc);
  queuer.join();
  ASSERT_EQ(TakeRanApcs().size(), 1u);
}

TEST_F(WaitTest, WaitOnAnExitedThread) {
  auto* thread = new kernel::GuestThread();
  // The bare thread object needs a guest record, because waits pull and push its state there.
  RegisterDispatcher(thread, GuestRecord(kernel::kTypeThread));
  KObject* object = thread;
  EXPECT_EQ(Wait(&object, 1, false, false, 0), kWaitTimeout);
  // Plays the end of a thread: the exit fields are set before the push that publishes them, all
  // under the lock.
  std::thread ender = Later([&] {
    std::lock_guard<kernel::HostMutex> hold(KernelMutex);
    thread->exited = true;
    thread->exit_code = 5;
    thread->PushState();
    NotifyKernelWaiters();
  });
  EXPECT_EQ(Wait(&object, 1, false, false, Ms(30000)), 0u);
  ender.join();
  EXPECT_EQ(SignalState(thread->header), 1);
  // An exited thread stays signalled; the wait before this one took nothing from it.
  EXPECT_EQ(Wait(&object, 1, false, false, 0), 0u);
}

}  // namespace
