// Overlapped completion, the music player, XMsg routing, sessions and the
// XAM housekeeping calls.
#include <gtest/gtest.h>

#include <cstring>

#include "net/online_settings.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/named_objects.h"
#include "runtime/kernel/objects/overlapped.h"
#include "runtime/binding/unimplemented_imports.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::CallImport;
using testkit::GuestScratch;
using testkit::MakeGuestContext;

// Five of the record's seven words; those at +8 and +20 are not read.
struct Overlapped {
  uint32_t internal_low, internal_high, event, routine, extended;
};
Overlapped ReadOverlapped(uint32_t a) {
  const uint8_t* p = GuestToHost(a);
  return {LoadBE32(p), LoadBE32(p + 4), LoadBE32(p + 12), LoadBE32(p + 16), LoadBE32(p + 24)};
}

// Starts a 28-byte record in the pending state, so a test can tell a completed one by its first
// word. The words not stored here stay as GuestScratch gave them.
uint32_t NewOverlapped(uint32_t event = 0, uint32_t routine = 0) {
  const uint32_t a = GuestScratch(28);
  StoreBE32(GuestToHost(a), kErrorIoPending);
  StoreBE32(GuestToHost(a + 12), event);
  StoreBE32(GuestToHost(a + 16), routine);
  return a;
}

// A name that was never counted gives 0, so a test can compare before and after even for the first
// call of an import.
uint64_t CountOf(const char* name) {
  for (const auto& [n, count] : UnimplementedImportCounts()) {
    if (n == name) return count;
  }
  return 0;
}

TEST(Overlapped, CompletesFieldsThenSetsTheEvent) {
  const uint32_t o = NewOverlapped();  // reserves guest memory before the event needs it
  kernel::EventObj* event = kernel::NewHostEvent(kernel::kTypeNotificationEvent, false);
  ASSERT_NE(event, nullptr);
  const uint32_t handle = CreateHandle(event);
  StoreBE32(GuestToHost(o + 12), handle);
  // The arguments are record, result, length and extended error. The call answers pending although
  // the record is already finished; the real result is in its first word. With 0xFFFFFFFF as the
  // last argument and a result of 0, the extended word is 0, while the 7 given further down is
  // stored as it is.
  EXPECT_EQ(CompleteOverlapped(o, 0, 5, 0xFFFFFFFF), kErrorIoPending);
  const Overlapped r = ReadOverlapped(o);
  EXPECT_EQ(r.internal_low, 0u);
  EXPECT_EQ(r.internal_high, 5u);
  EXPECT_EQ(r.extended, 0u);
  EXPECT_EQ(event->signalled, 1);

  const uint32_t o2 = NewOverlapped();
  EXPECT_EQ(CompleteOverlapped(o2, 1627, 0, 7), kErrorIoPending);
  EXPECT_EQ(ReadOverlapped(o2).extended, 7u);
  EXPECT_EQ(ReadOverlapped(o2).internal_low, 1627u);
  // Without a record there is nowhere to leave the result, so the call returns it directly instead
  // of pending.
  EXPECT_EQ(CompleteOverlapped(0, 18, 0, 0xFFFFFFFF), 18u);
}

TEST(Overlapped, CompletionRoutineIsLoggedNotCalled) {
  testkit::LogCapture log;
  CompleteOverlapped(NewOverlapped(0, 0x82001000), 0, 0, 0xFFFFFFFF);
  EXPECT_EQ(log.Count("xam: overlapped completion routine 82001000 not called"), 1u);
}

TEST(MusicPlayer, VolumeRoundTripAndMessages) {
  // Reads the volume through message 0x7000B (word 1 of the block = where).
  auto read_volume = [] {
    PPCContext ctx = MakeGuestContext();
    const uint32_t block = GuestScratch(16), out = GuestScratch(4);
    StoreBE32(GuestToHost(block + 4), out);
    ctx.r3 = 0xFA;
    ctx.r4 = 0x7000B;
    ctx.r5 = block;
    CallImport("XMsgInProcessCall", ctx);
    EXPECT_EQ(ctx.r3, 0u);
    return LoadBE32(GuestToHost(out));
  };
  // The initial volume is 1.0. The player's state lasts as long as the process, so this holds only
  // if nothing has set the volume earlier in the run.
  EXPECT_EQ(read_volume(), 0x3F800000u);
  PPCContext ctx = MakeGuestContext();
  const uint32_t block = GuestScratch(16);
  // For setting, word 1 is the volume itself (0.5 here), whereas for reading it is the address to
  // store to.
  StoreBE32(GuestToHost(block + 4), 0x3F000000);
  ctx.r3 = 0xFA;
  ctx.r4 = 0x7000C;
  ctx.r5 = block;
  CallImport("XMsgInProcessCall", ctx);
  EXPECT_EQ(read_volume(), 0x3F000000u);

  // The block address is 0 for all of these, so the answers have to come without any parameters.
  // The last number is unknown and gets the same failure as the playlist request.
  const std::pair<uint32_t, uint32_t> answers[] = {
      {0x70003, 0}, {0x70006, 0x80070490}, {0x70002, 0x80004005}, {0x7ABCD, 0x80004005}};
  for (auto [message, expected] : answers) {
    ctx = MakeGuestContext();
    ctx.r3 = 0xFA;
    ctx.r4 = message;
    ctx.r5 = 0;
    CallImport("XMsgInProcessCall", ctx);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), expected) << std::hex << message;
  }
}

TEST(XMsg, MusicPlayerRequestCompletesItsRecord) {
  PPCContext ctx = MakeGuestContext();
  const uint32_t o = NewOverlapped();
  ctx.r3 = 0xFA;
  ctx.r4 = 0x7FFFF;  // not a known message
  ctx.r5 = o;
  ctx.r6 = 0;
  CallImport("XMsgStartIORequest", ctx);
  // The player's own failure code is returned at once instead of pending, yet the record must
  // still be finished, or a game polling it would wait forever.
  EXPECT_EQ(static_cast<uint32_t>(ctx.r3), 0x80004005u);
  EXPECT_EQ(ReadOverlapped(o).internal_low, 1627u);
}

TEST(XMsg, UnservedRequestIsCountedAndItsRecordFails) {
  if (IsOnline()) GTEST_SKIP() << "offline behaviour";
  const uint64_t before = CountOf("XMsgStartIORequestEx");
  PPCContext ctx = MakeGuestContext();
  const uint32_t o = NewOverlapped();
  ctx.r3 = 0xFB;  // online app, but offline
  ctx.r4 = 0x12345;
  ctx.r5 = o;
  CallImport("XMsgStartIORequestEx", ctx);
  // The difference is checked, not the total, because other tests in the same process may have
  // raised the count.
  EXPECT_EQ(CountOf("XMsgStartIORequestEx"), before + 1);
  EXPECT_EQ(ctx.r3, kErrorIoPending);
  EXPECT_EQ(ReadOverlapped(o).internal_low, 1627u);

  // Without a record the reporter's answer 0 stands.
  ctx = MakeGuestContext();
  ctx.r3 = 0x42;
  CallImport("XMsgStartIORequest", ctx);
  EXPECT_EQ(ctx.r3, 0u);
}

TEST(XMsg, ContentMessagesGoToTheContentApp) {
  testkit::LogCapture log;
  PPCContext ctx = MakeGuestContext();
  ctx.r3 = 0xFE;
  ctx.r4 = 0x12;
  CallImport("XMsgInProcessCall", ctx);
  // This is E_INVALIDARG. Together with the log line it shows that app 0xFE was routed to the
  // content code.
  EXPECT_EQ(static_cast<uint32_t>(ctx.r3), 0x80070057u);
  EXPECT_EQ(log.Count("content: message 12 isn't known"), 1u);
}

TEST(Sessions, OfflineSessionsAreUnimplemented) {
  if (IsOnline()) GTEST_SKIP() << "offline behaviour";
  const uint64_t before = CountOf("XamSessionCreateHandle");
  PPCContext ctx = MakeGuestContext();
  const uint32_t out = GuestScratch(4);
  // A marker value, so that the check below can tell an untouched output word from one set to 0.
  StoreBE32(GuestToHost(out), 0xAAAAAAAA);
  ctx.r3 = out;
  CallImport("XamSessionCreateHandle", ctx);
  EXPECT_EQ(ctx.r3, 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(out)), 0xAAAAAAAAu);
  EXPECT_EQ(CountOf("XamSessionCreateHandle"), before + 1);
}

// Run by CTest in a process of its own with VOSK_ONLINE=1.
TEST(OnlineMode, SessionHandlesAndXliveLines) {
  if (!IsOnline()) GTEST_SKIP() << "runs with VOSK_ONLINE set";
  testkit::LogCapture log;
  uint32_t handles[2];
  for (uint32_t& h : handles) {
    PPCContext ctx = MakeGuestContext();
    const uint32_t out = GuestScratch(4);
    ctx.r3 = out;
    CallImport("XamSessionCreateHandle", ctx);
    EXPECT_EQ(ctx.r3, 0u);
    h = LoadBE32(GuestToHost(out));
  }
  // Handles start at 0xF5000004 and go up by 4. The exact values depend on no session having been
  // created earlier in this process.
  EXPECT_EQ(handles[0], 0xF5000004u);
  EXPECT_EQ(handles[1], 0xF5000008u);

  PPCContext ctx = MakeGuestContext();
  const uint32_t object = GuestScratch(4);
  ctx.r3 = handles[1];
  ctx.r4 = object;
  CallImport("XamSessionRefObjByHandle", ctx);
  EXPECT_EQ(ctx.r3, 0u);
  EXPECT_NE(LoadBE32(GuestToHost(object)), 0u);
  // A handle that was never given out. The output word still holds the object from the call
  // before, so finding 0 there proves that the failing call clears it.
  ctx.r3 = 0xF5001000;
  ctx.r4 = object;
  CallImport("XamSessionRefObjByHandle", ctx);
  EXPECT_EQ(ctx.r3, 0xC0000008u);
  EXPECT_EQ(LoadBE32(GuestToHost(object)), 0u);

  // Ten identical calls must leave a single log line, so a message the game repeats doesn't flood
  // the log.
  for (int i = 0; i < 10; ++i) {
    ctx = MakeGuestContext();
    ctx.r3 = 0xFC;
    ctx.r4 = 0x58004;
    ctx.r5 = GuestScratch(4);
    CallImport("XMsgInProcessCall", ctx);
  }
  EXPECT_EQ(log.Count("xlive: call app FC message 00058004"), 1u);
  const uint32_t o = NewOverlapped();
  ctx = MakeGuestContext();
  ctx.r3 = 0xFB;
  ctx.r4 = 0x77;
  ctx.r5 = o;
  // The parameter size, which reappears as "12 bytes" in the log line below.
  ctx.r7 = 12;
  CallImport("XMsgStartIORequest", ctx);
  EXPECT_EQ(ctx.r3, kErrorIoPending);
  EXPECT_EQ(ReadOverlapped(o).internal_low, 0u);
  EXPECT_EQ(log.Count("xlive: request app FB message 00000077 (12 bytes)"), 1u);
}

TEST(XamHousekeeping, SmallAnswers) {
  PPCContext ctx = MakeGuestContext();
  CallImport("XamGetSystemVersion", ctx);
  EXPECT_EQ(ctx.r3, 0x20449700u);

  const uint32_t size = GuestScratch(4);
  // Preset to a nonzero value so that the 0 found afterwards must have been written by the call.
  StoreBE32(GuestToHost(size), 99);
  ctx.r3 = size;
  CallImport("XamLoaderGetLaunchDataSize", ctx);
  EXPECT_EQ(ctx.r3, 1168u);
  EXPECT_EQ(LoadBE32(GuestToHost(size)), 0u);

  // A pending record answers at once without the wait flag.
  const uint32_t o = NewOverlapped();
  ctx.r3 = o;
  ctx.r4 = 0;
  // The wait flag has to be 0: nothing in this test completes the record, so a waiting call would
  // never return.
  ctx.r5 = 0;
  CallImport("XamGetOverlappedResult", ctx);
  EXPECT_EQ(ctx.r3, kErrorIoPending);

  testkit::LogCapture log;
  ctx = MakeGuestContext();
  ctx.lr = 0x82004444;
  CallImport("DbgBreakPoint", ctx);
  EXPECT_EQ(log.Count("game: breakpoint, lr 82004444"), 1u);
}

TEST(XamHousekeeping, MessageBoxWithoutTextsAnswersTheFocusButton) {
  testkit::LogCapture log;
  PPCContext ctx = MakeGuestContext();
  const uint32_t result = GuestScratch(4), o = NewOverlapped();
  // The registers r3 to r10 carry the first eight arguments, so the record's address is passed on
  // the guest stack, at r1 + 84.
  StoreBE32(GuestToHost(static_cast<uint32_t>(ctx.r1) + 84), o);
  ctx.r4 = 0;  // no title
  ctx.r5 = testkit::GuestWideString(u"Save?");
  ctx.r6 = 2;
  // The focused button. No user answers the box, so this index is what must arrive in the result
  // word.
  ctx.r8 = 1;
  ctx.r10 = result;
  CallImport("XamShowMessageBoxUI", ctx);
  // Pending is the answer even though the record is already complete, so the game picks up the
  // outcome from the record.
  EXPECT_EQ(ctx.r3, kErrorIoPending);
  EXPECT_EQ(LoadBE32(GuestToHost(result)), 1u);
  EXPECT_EQ(ReadOverlapped(o).internal_low, 0u);
  EXPECT_EQ(log.Count("xam: message box '': 'Save?' (2 buttons), answered 1"), 1u);
}

}  // namespace
