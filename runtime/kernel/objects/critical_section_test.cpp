// Guest critical sections and spin locks: counts, recursion, try-enter and
// two threads contending.
#include "runtime/kernel/objects/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/binding/guest_import.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/kernel/test_support/kernel_fixture.h"

namespace {
using namespace kerneltest;

// Gives each test a freshly initialised section in guest memory and drives it through the imports
// looked up by name, so the register passing is tested along with the locking.
class GuestLocks : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    section_ = RuntimeHeapAlloc(kSectionSize, 16);
    ctx_.r3 = section_;
    Call(ctx_, "RtlInitializeCriticalSection");
  }
  static void Call(PPCContext& ctx, const char* name) { FindGuestImport(name)(ctx, GuestBase()); }
  // Loads r3 before the call because an import may replace it with its answer. After an import
  // that answers nothing, the returned value is just what r3 still holds and means nothing.
  static uint64_t On(PPCContext& ctx, const char* name, uint32_t address) {
    ctx.r3 = address;
    Call(ctx, name);
    return ctx.r3;
  }
  // Signed, so the idle lock count 0xFFFFFFFF reads as -1.
  int32_t Field(uint32_t offset) {
    return static_cast<int32_t>(LoadBE32(GuestToHost(section_ + offset)));
  }
  uint32_t section_ = 0;
};

TEST_F(GuestLocks, InitialisedSectionLayout) {
  const uint8_t* s = GuestToHost(section_);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(Field(kSectionLockCount), -1);
  EXPECT_EQ(Field(kSectionRecursion), 0);
  EXPECT_EQ(Field(kSectionOwner), 0);
  ctx_.r3 = section_;
  // Spin counts from 0x10000 up have more 256ths than a byte can hold, which tests the clamp;
  // 0x400 below tests the plain division.
  ctx_.r4 = 0x12345;
  Call(ctx_, "RtlInitializeCriticalSectionAndSpinCount");
  EXPECT_EQ(ctx_.r3, 0u);
  EXPECT_EQ(s[1], 255);
  ctx_.r3 = section_;
  ctx_.r4 = 0x400;
  Call(ctx_, "RtlInitializeCriticalSectionAndSpinCount");
  EXPECT_EQ(s[1], 4);
}

TEST_F(GuestLocks, RecursionAndTryEnter) {
  AsBuiltGuestThread self(ctx_);
  On(ctx_, "RtlEnterCriticalSection", section_);
  EXPECT_EQ(On(ctx_, "RtlTryEnterCriticalSection", section_), 1u);
  EXPECT_EQ(Field(kSectionRecursion), 2);
  // The lock count starts at -1 and rises with each entry, so two entries give 1, one less than
  // the recursion count.
  EXPECT_EQ(Field(kSectionLockCount), 1);
  // The owner word is the KTHREAD word exactly as the PCR holds it.
  EXPECT_EQ(LoadBE32(GuestToHost(section_ + kSectionOwner)), self.get()->kthread);

  // A second host thread with its own guest thread block is needed: a try-enter from the owner
  // would count as recursion and succeed.
  std::thread other([this] {
    PPCContext ctx{};
    AsBuiltGuestThread another(ctx);
    EXPECT_EQ(On(ctx, "RtlTryEnterCriticalSection", section_), 0u);
  });
  other.join();

  On(ctx_, "RtlLeaveCriticalSection", section_);
  EXPECT_NE(Field(kSectionOwner), 0);  // one more leave needed
  On(ctx_, "RtlLeaveCriticalSection", section_);
  EXPECT_EQ(Field(kSectionOwner), 0);
  // Both counts must return to their initial values, otherwise the drift would add up over later
  // enter and leave pairs.
  EXPECT_EQ(Field(kSectionLockCount), -1);
  EXPECT_EQ(Field(kSectionRecursion), 0);
}

TEST_F(GuestLocks, WaiterAcquiresAfterTheOwnersLastLeave) {
  AsBuiltGuestThread self(ctx_);
  On(ctx_, "RtlEnterCriticalSection", section_);
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    PPCContext ctx{};
    AsBuiltGuestThread another(ctx);
    On(ctx, "RtlEnterCriticalSection", section_);
    acquired = true;
    EXPECT_EQ(LoadBE32(GuestToHost(section_ + kSectionOwner)), another.get()->kthread);
    EXPECT_EQ(Field(kSectionRecursion), 1);
    On(ctx, "RtlLeaveCriticalSection", section_);
  });
  // Gives the waiter time to use up its 64 spins and reach the timed wait, so that the leave below
  // meets a sleeping thread. A slow start cannot fail the check, because the waiter cannot get in
  // while the section is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  On(ctx_, "RtlLeaveCriticalSection", section_);
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(Field(kSectionOwner), 0);
  EXPECT_EQ(Field(kSectionLockCount), -1);
}

TEST_F(GuestLocks, ContendedSectionAndSpinLockKeepCountsExact) {
  const uint32_t spin = RuntimeHeapAlloc(4, 4);
  // Plain integers on purpose for the check: only the locks order the increments, so broken
  // exclusion could lose some and leave a total below 3 * 20000 = 60000.
  uint64_t in_section = 0, in_spin = 0;
  auto work = [&] {
    PPCContext ctx{};
    AsBuiltGuestThread me(ctx);
    for (int i = 0; i < 20000; ++i) {
      On(ctx, "RtlEnterCriticalSection", section_);
      in_section += 1;
      On(ctx, "RtlLeaveCriticalSection", section_);
      // Odd and even passes use different import pairs on the same word, so a thread in one pair
      // must also keep out a thread in the other.
      On(ctx, i % 2 ? "KfAcquireSpinLock" : "KeAcquireSpinLockAtRaisedIrql", spin);
      in_spin += 1;
      On(ctx, i % 2 ? "KfReleaseSpinLock" : "KeReleaseSpinLockFromRaisedIrql", spin);
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(in_section, 60000u);
  EXPECT_EQ(in_spin, 60000u);
  EXPECT_EQ(Field(kSectionOwner), 0);
  EXPECT_EQ(Field(kSectionLockCount), -1);
  EXPECT_EQ(LoadBE32(GuestToHost(spin)), 0u);
}

TEST_F(GuestLocks, SpinLockHoldsTheOwnersWordAndAnswersTheOldLevel) {
  AsBuiltGuestThread self(ctx_);
  const uint32_t spin = RuntimeHeapAlloc(4, 4);
  EXPECT_EQ(On(ctx_, "KfAcquireSpinLock", spin), 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(spin)), self.get()->kthread);
  ctx_.r3 = spin;
  ctx_.r4 = 0;
  // The release takes only the lock address from r3; r4 has no effect on it.
  Call(ctx_, "KfReleaseSpinLock");
  EXPECT_EQ(LoadBE32(GuestToHost(spin)), 0u);
}

}  // namespace
