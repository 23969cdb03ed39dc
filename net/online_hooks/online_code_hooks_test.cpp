// The hooks on game A's online code against test bodies for the game's own
// routines (s_code 50 and 51). Online cases run in net_online_hooks_online_tests.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "net/online_settings.h"
#include "net/test_support/net_call.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

constexpr uint32_t kSocketControl = 0x829A0298;
constexpr uint32_t kTunnel = 0x829A6ED0;
constexpr uint32_t kXmap = 0x786D6170;

// What the game's bodies saw: the calls, and the first rule as it was then.
int g_body_calls[2];
std::vector<uint8_t> g_rule_seen;

// Stands in for the routine behind the socket-control hook. It copies the rule during the call,
// which shows whether the rewrite came before the body ran, and returns 0x5C so that a test can
// tell the body's result from one made by the hook.
void SocketControlBody(PPCContext& ctx, uint8_t*) {
  ++g_body_calls[0];
  // Tests also pass pointers such as 0, 0x20 and an uncommitted address; for those the copy is
  // skipped and g_rule_seen keeps its earlier content.
  if (GuestRangeCommitted(static_cast<uint32_t>(ctx.r6), 8)) g_rule_seen = Bytes(static_cast<uint32_t>(ctx.r6), 8);
  ctx.r3 = 0x5C;
}
void TunnelBody(PPCContext& ctx, uint8_t*) {
  ++g_body_calls[1];
  ctx.r3 = 0x7E;
}

// Points g_s_code at a private table, so that CallOriginal<50> and CallOriginal<51> in the hooks
// land in the two test bodies. The global must be saved before it is replaced, since TearDown puts
// it back for later tests.
class OnlineCodeHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_s_code;
    for (auto& entry : table_) entry = nullptr;
    table_[50] = reinterpret_cast<const void*>(&SocketControlBody);
    table_[51] = reinterpret_cast<const void*>(&TunnelBody);
    g_s_code = table_;
    g_body_calls[0] = g_body_calls[1] = 0;
    g_rule_seen.clear();
  }
  void TearDown() override { g_s_code = saved_; }
  // Calls the hook as the game would, with the arguments in r3 to r6. The fixed lr makes the
  // traced text predictable, and the returned r3 is whatever the body left there.
  uint64_t Control(uint32_t socket, uint32_t tag, uint32_t value, uint32_t pointer) {
    PPCContext& ctx = ctx_;
    ctx.r3 = socket;
    ctx.r4 = tag;
    ctx.r5 = value;
    ctx.r6 = pointer;
    ctx.lr = 0x829A1234;
    FindGuestHook(kSocketControl)(ctx, GuestBase());
    return ctx.r3;
  }
  uint64_t Tunnel(uint32_t far_end, uint32_t key) {
    PPCContext& ctx = ctx_;
    ctx.r4 = far_end;
    ctx.r5 = key;
    FindGuestHook(kTunnel)(ctx, GuestBase());
    return ctx.r3;
  }
  // Rules of (address, mask, value) as the game lays them out, 20 bytes each.
  static uint32_t Rules(const std::vector<std::array<uint32_t, 3>>& rules) {
    // Only the first 12 bytes of each rule are written; the tests compare just the first 8,
    // address and mask.
    const uint32_t at = testkit::GuestScratch(20 * static_cast<uint32_t>(rules.size()));
    for (size_t i = 0; i < rules.size(); ++i) {
      for (int w = 0; w < 3; ++w) StoreBE32(GuestToHost(at + 20 * static_cast<uint32_t>(i) + 4 * w), rules[i][w]);
    }
    return at;
  }
  PPCContext ctx_ = testkit::MakeGuestContext();
  // Slot 51 is the highest one the hooks use, hence 52 entries.
  const void* table_[52];
  const void* const* saved_ = nullptr;
};

class OnlineHooksOnline : public OnlineCodeHooks {
 protected:
  void SetUp() override {
    if (!IsOnline()) GTEST_SKIP() << "runs in net_online_hooks_online_tests";
    OnlineCodeHooks::SetUp();
  }
};

const std::vector<uint8_t> kOnlyLoopback = {127, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(OnlineHooksOnline, OnlyCatchAllRulesWithAValueAreNarrowed) {
  testkit::LogCapture log;
  // Only the first rule passes all three conditions: the second has an address and mask of its
  // own, the third a zero value. They start at bytes 0, 20 and 40.
  const uint32_t rules = Rules({{0, 0, 1}, {0x0A000000, 0xFF000000, 1}, {0, 0, 0}});
  EXPECT_EQ(Control(0, kXmap, 3, rules), 0x5Cu);
  EXPECT_EQ(g_body_calls[0], 1);
  EXPECT_EQ(g_rule_seen, kOnlyLoopback);  // the game's body sees the rewrite
  EXPECT_EQ(Bytes(rules + 20, 8), (std::vector<uint8_t>{10, 0, 0, 0, 0xFF, 0, 0, 0}));
  EXPECT_EQ(Bytes(rules + 40, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(log.Count("] net: the server rule now takes only 127.0.0.1\n"), 1u) << log.Text();
}

TEST_F(OnlineHooksOnline, AtMost32RulesAndOnlyForSocketZero) {
  testkit::LogCapture log;
  // All 40 rules qualify, so the cap alone decides: index 31, at byte 620, is the last one
  // rewritten, and index 32, at byte 640, stays zero.
  const uint32_t rules = Rules(std::vector<std::array<uint32_t, 3>>(40, {0, 0, 1}));
  Control(0, kXmap, 40, rules);
  EXPECT_EQ(Bytes(rules + 31 * 20, 8), kOnlyLoopback);
  EXPECT_EQ(Bytes(rules + 32 * 20, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(log.Count("] net: the server rule now takes only 127.0.0.1\n"), 32u);
  const uint32_t other = Rules({{0, 0, 1}});
  // Each call breaks one condition on a rule that would otherwise be narrowed: first a non-zero
  // socket, then a tag one above 'xmap'. The log count therefore stays at 32.
  Control(5, kXmap, 1, other);
  Control(0, 0x786D6171, 1, other);
  EXPECT_EQ(Bytes(other, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(log.Count("] net: the server rule now takes only 127.0.0.1\n"), 32u);
  EXPECT_EQ(g_body_calls[0], 3);
}

TEST_F(OnlineHooksOnline, CallsOfATagAreTracedAtTheFirstAndEvery200th) {
  testkit::LogCapture log;
  // The hook counts calls per tag for the life of the process, so these numbers hold only while no
  // other test sends this tag. Calls 1, 200 and 400 are traced.
  for (int i = 0; i < 400; ++i) Control(7, 0x74737431, 0x10, 0x20);  // 'tst1'
  // The tag's text ends at its first zero byte, giving 'ab', and its count starts at 1 apart from
  // the other tag's.
  Control(7, 0x61620000, 1, 0);                                      // 'ab', then a zero byte
  EXPECT_EQ(g_body_calls[0], 401);
  const std::vector<std::string> messages = log.Messages();
  std::vector<std::string> traces;
  for (const std::string& m : messages) {
    if (m.rfind("net: SocketControl", 0) == 0) traces.push_back(m);
  }
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "net: SocketControl 'tst1' #1 socket 00000007 value 00000010 ptr 00000020 lr 829A1234",
                        "net: SocketControl 'tst1' #200 socket 00000007 value 00000010 ptr 00000020 lr 829A1234",
                        "net: SocketControl 'tst1' #400 socket 00000007 value 00000010 ptr 00000020 lr 829A1234",
                        "net: SocketControl 'ab' #1 socket 00000007 value 00000001 ptr 00000000 lr 829A1234"}));
}

TEST_F(OnlineHooksOnline, TunnelTraceCutsTheKeyAt128) {
  testkit::LogCapture log;
  const uint32_t far_end = testkit::GuestScratch(4);
  StoreBE32(GuestToHost(far_end), 0x7F000003);
  // The reader stops after 128 of the 200 characters, so the trace gives the capped length.
  EXPECT_EQ(Tunnel(far_end, testkit::GuestCString(std::string(200, 'k'))), 0x7Eu);
  // A key at address 0 reads as empty text; the trace is still written, with length 0.
  EXPECT_EQ(Tunnel(far_end, 0), 0x7Eu);
  // An uncommitted far end suppresses the trace but not the call, hence three body calls and two
  // log lines.
  EXPECT_EQ(Tunnel(UncommittedAddress(), 0), 0x7Eu);
  EXPECT_EQ(g_body_calls[1], 3);
  EXPECT_EQ(log.Count("] net: tunnel to 7F000003, key of 128 characters\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("] net: tunnel to 7F000003, key of 0 characters\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("net: tunnel"), 2u);
}

// The 60 bytes of three rules fail the memory check, so nothing is rewritten, yet the body still
// runs and its result comes back.
TEST_F(OnlineHooksOnline, RulesOutsideGuestMemoryAreLeftAlone) {
  testkit::LogCapture log;
  EXPECT_EQ(Control(0, kXmap, 3, UncommittedAddress()), 0x5Cu);
  EXPECT_EQ(log.Count("net: the server rule"), 0u);
}

// Uses a rule that online mode would narrow, so its unchanged bytes and the empty log show that
// the hooks did nothing beyond calling the bodies.
TEST_F(OnlineCodeHooks, OfflineOnlyTheGamesBodiesRun) {
  if (IsOnline()) GTEST_SKIP() << "this process is online";
  testkit::LogCapture log;
  const uint32_t rules = Rules({{0, 0, 1}});
  EXPECT_EQ(Control(0, kXmap, 1, rules), 0x5Cu);
  const uint32_t far_end = testkit::GuestScratch(4);
  EXPECT_EQ(Tunnel(far_end, 0), 0x7Eu);
  EXPECT_EQ(Bytes(rules, 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(g_body_calls[0], 1);
  EXPECT_EQ(g_body_calls[1], 1);
  EXPECT_EQ(log.Count("net: "), 0u) << log.Text();
}

}  // namespace
