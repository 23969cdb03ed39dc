/*
 * Checks how a guest address becomes a call: the lookup in module function tables, the dispatch
 * with its event record, the host thunks, and the tracing of calls. The fixtures supply a guest
 * address space and leave their module loaded only while they live, so each test makes its own.
 * Module records and the thunk list are shared by the whole process, while event rings belong to
 * one thread each.
 */
#include "runtime/binding/call_indirect.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/binding/guest_call_trace.h"
#include "runtime/log/log.h"
#include "runtime/image/guest_module.h"
#include "runtime/binding/test_support/function_table_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// The two bodies change r3 differently, so the result shows which one ran and in what order.
void AddOne(PPCContext& ctx, uint8_t*) { ctx.r3 += 1; }
void Double(PPCContext& ctx, uint8_t*) { ctx.r3 *= 2; }

TEST(FindGuestFunction, LooksUpTheCodeRangeOfLoadedModulesOnly) {
  GuestModule& main = GuestModules()[0];
  GuestModule& second = GuestModules()[1];
  // The last 4-byte step of the code range; last + 4 is the first address past it.
  const uint32_t last = main.code_base + main.code_size - 4;
  {
    testkit::FunctionTableFixture space(main);
    space.Map(main.code_base, &AddOne);
    space.Map(last, &Double);
    EXPECT_EQ(FindGuestFunctionIn(space.base(), main.code_base), &AddOne);
    EXPECT_EQ(FindGuestFunctionIn(space.base(), last), &Double);
    EXPECT_EQ(FindGuestFunctionIn(space.base(), main.code_base + 8), nullptr);  // no function
    // Not multiples of 4, also where the offset from the code base wraps.
    for (uint32_t a : {last + 2, main.code_base + 1, main.code_base + 3, main.code_base - 1, main.code_base - 2}) {
      // Rotating the offset right by 2 puts its low bits on top: offset 1 becomes step 0x40000000
      // and offset -2 becomes 0xBFFFFFFF, both beyond the range.
      EXPECT_EQ(FindGuestFunctionIn(space.base(), a), nullptr) << std::hex << a;
    }
    EXPECT_EQ(FindGuestFunctionIn(space.base(), last + 4), nullptr);  // code end
    // Aligned, so only the range test can reject it: offset -4 wraps to step 0x3FFFFFFF.
    EXPECT_EQ(FindGuestFunctionIn(space.base(), main.code_base - 4), nullptr);
    // The second module's range is not consulted while it is not loaded.
    EXPECT_EQ(FindGuestFunctionIn(space.base(), second.code_base), nullptr);
  }
  // The null base is never read, because the loaded flag is tested before the table entry is
  // fetched.
  EXPECT_EQ(FindGuestFunctionIn(nullptr, main.code_base), nullptr);  // no longer loaded
}

TEST(VoskCallIndirect, CallsTheFunctionAndRecordsTheEvent) {
  // Using the second module sends the call through CallOutsideMain instead of the main module's
  // short path.
  GuestModule& second = GuestModules()[1];
  testkit::FunctionTableFixture space(second);
  space.Map(second.code_base + 0x40, &Double);
  alignas(64) PPCContext ctx{};
  ctx.r3 = 21;
  ctx.lr = 0x8800ABCD;
  VoskCallIndirect(ctx, space.base(), second.code_base + 0x40);
  EXPECT_EQ(ctx.r3, 42u);
  const EventRing& ring = CurrentEventRing();
  // The counter names the next entry to write, so adding 31 modulo 32 gives the newest: counter 5
  // gives entry 4.
  const EventEntry& e = ring.entries[(ring.counter + 31) % 32];
  EXPECT_STREQ(e.what, "indirect call");
  EXPECT_EQ(e.a, second.code_base + 0x40);
  EXPECT_EQ(e.b, 0x8800ABCDu);
}

// A thread's first indirect call, before it has a ring of its own, and the
// calls after it record their events the same way.
TEST(VoskCallIndirect, FirstCallOfANewThreadRecordsItsEventToo) {
  GuestModule& second = GuestModules()[1];
  testkit::FunctionTableFixture space(second);
  space.Map(second.code_base + 0x40, &Double);
  std::vector<EventEntry> events;
  uint64_t r3 = 0;
  std::thread([&] {
    alignas(64) PPCContext ctx{};
    ctx.r3 = 3;
    ctx.lr = 0x88001111;
    VoskCallIndirect(ctx, space.base(), second.code_base + 0x40);
    ctx.lr = 0x88002222;
    VoskCallIndirect(ctx, space.base(), second.code_base + 0x40);
    r3 = ctx.r3;
    // Must be read inside the thread, since CurrentEventRing on the test's own thread would give
    // another ring.
    events = EventsOldestFirst(CurrentEventRing());
  }).join();
  // Doubled by both calls: 3, 6, 12.
  EXPECT_EQ(r3, 12u);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0].what, "indirect call");
  EXPECT_EQ(events[0].b, 0x88001111u);
  EXPECT_EQ(events[1].a, second.code_base + 0x40);
  EXPECT_EQ(events[1].b, 0x88002222u);
}

TEST(HostThunks, SameFunctionSameAddressAndTheyAreCalledThroughSlotZero) {
  const uint32_t a = RegisterHostThunk("AddOne", &AddOne);
  const uint32_t b = RegisterHostThunk("Double", &Double);
  ASSERT_GE(a, kHostThunkBase);
  EXPECT_EQ(RegisterHostThunk("AddOne again", &AddOne), a);
  // Holds only if Double was not registered earlier in this process, as a known function keeps its
  // old address.
  EXPECT_EQ(b, a + 4);
  alignas(64) PPCContext ctx{};
  ctx.r3 = 5;
  // No loaded module holds b, so the call falls through to CallHostThunk and the null base goes
  // unused.
  VoskCallIndirect(ctx, nullptr, b);
  EXPECT_EQ(ctx.r3, 10u);
  EXPECT_TRUE(CallHostThunk(ctx, nullptr, a + 3));  // rounded down to a's entry
  EXPECT_EQ(ctx.r3, 11u);
  EXPECT_FALSE(CallHostThunk(ctx, nullptr, 0x8DFFFFFC));
  EXPECT_FALSE(CallHostThunk(ctx, nullptr, b + 4 * kHostThunkCapacity));
}

struct LrCase {
  const char* text;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
};
class TraceLrParsing : public ::testing::TestWithParam<LrCase> {};
TEST_P(TraceLrParsing, GivesTheRanges) {
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const TraceLrRange& r : ParseTraceLrText(GetParam().text)) got.push_back({r.low, r.high});
  EXPECT_EQ(got, GetParam().ranges) << GetParam().text;
}
// Numbers are hexadecimal and a single address is a range of one. Text after an unexpected
// character such as ';' is dropped, but ranges already read are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLrParsing,
    ::testing::Values(LrCase{"", {}}, LrCase{"82001234", {{0x82001234, 0x82001234}}},
                      LrCase{"82000000-82000fff,8200abcd",
                             {{0x82000000, 0x82000FFF}, {0x8200ABCD, 0x8200ABCD}}},
                      LrCase{"10-20;30", {{0x10, 0x20}}}, LrCase{"1,", {{1, 1}}}));

TEST(TraceCall, LogsArgumentWordsAndTheStringsTheyPointTo) {
  GuestModule& main = GuestModules()[0];
  testkit::FunctionTableFixture space(main);
  const uint8_t words[24] = {0x82, 0x10, 0x00, 0x00, 0x82, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x05};
  space.Write(0x00100000, words, sizeof(words));
  // Longer than the 64 characters the trace prints, with a newline that must come out as a dot.
  std::string text(70, 'a');
  text[1] = '\n';
  space.Write(0x82100000, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  space.Write(0x82100100, "short", 6);
  alignas(64) PPCContext ctx{};
  ctx.r3 = 0x00100000;
  ctx.r4 = 2;
  ctx.lr = 0x82000010;
  testkit::LogCapture log;
  TraceCall(ctx, space.base(), 0x82240000);
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "trace 82240000: r3=00100000 r4=00000002 r5=00000000 r6=00000000 lr=82000010");
  EXPECT_EQ(lines[1], "  [r3] 82100000 82100100 00000005 00000000 00000000 00000000");
  EXPECT_EQ(lines[2], "  [r3+0] -> \"a." + std::string(62, 'a') + "\"");
  EXPECT_EQ(lines[3], "  [r3+4] -> \"short\"");

  ctx.r3 = 0xFFFF;
  TraceCall(ctx, space.base(), 0x82240000);
  // The capture still holds the first trace's four lines, so one more makes five.
  EXPECT_EQ(log.Messages().size(), 5u);  // only the first line for a small r3
}

}  // namespace
