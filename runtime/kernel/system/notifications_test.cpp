/*
 * Exercises notification listeners through the guest imports, while the notifications themselves
 * come from direct calls to BroadcastNotification. After each step the tests compare what
 * XNotifyGetNext hands out with the signal state of the listener's event, since the two must
 * agree. Listeners are not removed between tests, so each test broadcasts in areas of its own. The
 * sign-in state of the process decides whether the tests that depend on it run or skip.
 */
#include "runtime/kernel/system/notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/kernel/objects/kobject.h"
#include "services/xam/user/user_state.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::CallImport;
using testkit::GuestScratch;
using testkit::MakeGuestContext;

uint32_t CreateListener(uint64_t mask) {
  PPCContext ctx = MakeGuestContext();
  ctx.r3 = mask;
  CallImport("XamNotifyCreateListener", ctx);
  EXPECT_NE(ctx.r3, 0u);
  return static_cast<uint32_t>(ctx.r3);
}

// Looks at the signal state directly instead of waiting on the handle, so checking can't change
// it. A handle that leads to no event counts as not set.
bool EventSet(uint32_t handle) {
  auto* event = dynamic_cast<kernel::KEvent*>(ObjectFromHandle(handle));
  return event && event->signalled;
}

struct Taken {
  uint32_t result, id, parameter;
};

// Called from the test's own thread only: one context and one pair of
// output words serve every call.
Taken GetNext(uint32_t listener, uint32_t wanted) {
  // Made on the first call and kept, so the thousands of polls in the racing test reserve scratch
  // memory only once. Each call works on a copy of the context, so registers changed by the import
  // don't carry over.
  static PPCContext base_ctx = MakeGuestContext();
  static const uint32_t id = GuestScratch(4), parameter = GuestScratch(4);
  PPCContext ctx = base_ctx;
  ctx.r3 = listener;
  ctx.r4 = wanted;
  ctx.r5 = id;
  ctx.r6 = parameter;
  CallImport("XNotifyGetNext", ctx);
  // A miss leaves both output words as an earlier call left them, so id and parameter mean
  // something only when result is 1.
  return {static_cast<uint32_t>(ctx.r3), LoadBE32(GuestToHost(id)), LoadBE32(GuestToHost(parameter))};
}

TEST(Notifications, SignedOutListenerStartsEmpty) {
  if (UserSignedIn()) GTEST_SKIP() << "signed-out behaviour";
  const uint32_t listener = CreateListener(0x1);
  EXPECT_FALSE(EventSet(listener));
  EXPECT_EQ(GetNext(listener, 0).result, 0u);
}

TEST(Notifications, BroadcastReachesOnlyItsArea) {
  const uint32_t area9 = CreateListener(1ull << 9);
  const uint32_t other = CreateListener(1ull << 3);
  testkit::LogCapture log;
  // The area is 0x00090001 >> 16 = 9, which matches bit 9 of the first mask and not bit 3 of the
  // second.
  BroadcastNotification(0x00090001, 7);
  EXPECT_TRUE(EventSet(area9));
  EXPECT_FALSE(EventSet(other));
  EXPECT_GE(log.Count("notify: 00090001 param 00000007 to "), 1u);
  const Taken t = GetNext(area9, 0);
  EXPECT_EQ(t.result, 1u);
  EXPECT_EQ(t.id, 0x00090001u);
  EXPECT_EQ(t.parameter, 7u);
  EXPECT_FALSE(EventSet(area9)) << "taking the last entry clears the event";

  // An area nobody listens to still logs, with 0 listeners.
  BroadcastNotification(0x003F0002, 0);
  EXPECT_EQ(log.Count("notify: 003F0002 param 00000000 to 0 listener(s)"), 1u);
}

TEST(Notifications, TakingAGivenIdKeepsTheOrderOfTheRest) {
  // Area 0x20 is bit 32, so this also needs the mask to pass through the import in full 64-bit
  // width.
  const uint32_t listener = CreateListener(1ull << 0x20);
  const uint32_t a = 0x00200011, b = 0x0020000A;
  BroadcastNotification(a, 1);
  BroadcastNotification(b, 2);
  BroadcastNotification(b, 3);
  // The queue holds a/1, b/2, b/3. Asking for b takes the oldest match, b/2, and leaves a/1 and
  // b/3 in that order.
  Taken t = GetNext(listener, b);
  EXPECT_EQ(t.result, 1u);
  EXPECT_EQ(t.parameter, 2u);
  EXPECT_TRUE(EventSet(listener));
  EXPECT_EQ(GetNext(listener, 0x00200022).result, 0u);
  EXPECT_TRUE(EventSet(listener)) << "a miss changes nothing";
  // A wanted id of 0 takes the head of the queue whatever its id.
  EXPECT_EQ(GetNext(listener, 0).id, a);
  EXPECT_EQ(GetNext(listener, 0).parameter, 3u);
  EXPECT_FALSE(EventSet(listener));
}

TEST(Notifications, EventStaysSetWhileEntriesRemainUnderRacingBroadcasts) {
  // One thread broadcasts while this one takes. Once the broadcasts are over,
  // entries that remain must have the event set, and every entry is taken
  // exactly once.
  const uint32_t listener = CreateListener(1ull << 0x21);
  constexpr int kCount = 2000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) BroadcastNotification(0x00210001, static_cast<uint32_t>(i));
    done = true;
  });
  int taken = 0;
  while (!done) taken += GetNext(listener, 0).result == 1;
  // Only after the join is no broadcast still changing the queue or the event, so the state
  // checked next is final.
  producer.join();
  // If a broadcast's set were lost to the clear that follows taking the last entry, entries would
  // remain here with the event clear.
  if (taken < kCount) EXPECT_TRUE(EventSet(listener)) << kCount - taken << " entries left";
  while (GetNext(listener, 0).result == 1) ++taken;
  EXPECT_EQ(taken, kCount);
  EXPECT_FALSE(EventSet(listener));
}

// Run by CTest in a process of its own with VOSK_AUTOSIGNIN set.
TEST(SignedIn, SignInAreaListenerFindsTheSignInAtOnce) {
  if (!UserSignedIn()) GTEST_SKIP() << "runs with VOSK_AUTOSIGNIN set";
  const uint32_t listener = CreateListener(0x1);
  EXPECT_TRUE(EventSet(listener));
  const Taken t = GetNext(listener, 0);
  EXPECT_EQ(t.result, 1u);
  // Id 10 has zero upper bits and so belongs to area 0, the one that mask 0x1 selects.
  EXPECT_EQ(t.id, 10u);
  EXPECT_EQ(t.parameter, 1u);
  EXPECT_FALSE(EventSet(listener));

  // Mask 0x2 covers area 1 alone, so this listener starts empty although the user is signed in.
  const uint32_t other = CreateListener(0x2);
  EXPECT_FALSE(EventSet(other));
  EXPECT_EQ(GetNext(other, 0).result, 0u);
}

TEST(Notifications, UnknownListenerAnswersZero) {
  EXPECT_EQ(GetNext(0x12345678, 0).result, 0u);
  // An event of the game's own that is no listener is left as it is.
  const uint32_t event = CreateHostEvent();
  ASSERT_NE(event, 0u);
  SetEventByHandle(event, true);
  EXPECT_EQ(GetNext(event, 0).result, 0u);
  EXPECT_TRUE(EventSet(event));
}

}  // namespace
