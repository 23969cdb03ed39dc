// The render-driver imports with real client threads: each registered
// client's callback (a host function standing in for the game's mixer)
// counts its calls by the argument it finds in its argument word.
#include <gtest/gtest.h>

#include <atomic>

#include "audio/render_driver/render_driver_clients.h"
#include "audio/render_driver/render_driver_pacing.h"
#include "runtime/binding/guest_import.h"
#include "runtime/kernel/test_support/guest_functions.h"
#include "runtime/kernel/test_support/kernel_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {
using namespace kerneltest;

constexpr uint32_t kBadAddress = 0x00001000;  // below every guest heap: never committed
// Indexed by the client's argument, so clients with different arguments can be told apart.
std::atomic<uint32_t> g_calls[16];
// Counts calls whose argument is 16 or more. SetUp doesn't reset it, so a stray call also fails
// the later tests of the same process.
std::atomic<uint32_t> g_wrong_argument{0};

// The client's argument names its counter; r3 must be the argument word.
void Mixer(PPCContext& ctx, uint8_t* base) {
  // r3 holds the guest address of the word, not the argument itself, so a client handed another
  // slot's word would show up in the wrong counter.
  const uint32_t argument = LoadBE32(base + static_cast<uint32_t>(ctx.r3));
  if (argument < 16) {
    g_calls[argument].fetch_add(1);
  } else {
    g_wrong_argument.fetch_add(1);
  }
}


// Sums the slots' thread counts. A thread is counted before it starts and uncounted after its loop
// has ended, so 0 means that no client thread can still call Mixer.
int ThreadsRunning() {
  int n = 0;
  for (int s = 0; s < kRenderDriverSlots; ++s) n += RenderDriverSlotAt(s).threads.load();
  return n;
}

// Plays the guest's part: it puts arguments in r3 and r4, calls an import by name and reads the
// answer from r3 and guest memory. The record holds the callback at offset 0 and the argument at
// offset 4, both big-endian.
class RenderDriver : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    mixer_ = InstallTestFunction(40, &Mixer);
    record_ = RuntimeHeapAlloc(8, 16);
    id_word_ = RuntimeHeapAlloc(4, 16);
    for (auto& c : g_calls) c.store(0);
  }
  void TearDown() override {
    // Releases all eight ids whether or not the test claimed them; for a free slot this just moves
    // the generation on. The wait that follows keeps old threads from counting into the next test.
    for (int s = 0; s < kRenderDriverSlots; ++s) ReleaseRenderDriverSlot(kDriverIdBase + s);
    EXPECT_TRUE(testkit::WaitUntil([] { return ThreadsRunning() == 0; }));
    EXPECT_EQ(g_wrong_argument.load(), 0u);
  }
  void Call(const char* name) { FindGuestImport(name)(ctx_, GuestBase()); }
  // Registers a client with this argument; answers r3 (the id is in *id_word_).
  uint32_t Register(uint32_t argument, uint32_t record = 0, uint32_t id_word = 0) {
    StoreBE32(GuestToHost(record_), mixer_);
    StoreBE32(GuestToHost(record_ + 4), argument);
    // A marker that is no driver id, so a test can see whether the import wrote one.
    StoreBE32(GuestToHost(id_word_), 0xDDDDDDDD);
    // Zero stands for the fixture's own address; the refusal test passes a bad one instead.
    ctx_.r3 = record ? record : record_;
    ctx_.r4 = id_word ? id_word : id_word_;
    Call("XAudioRegisterRenderDriverClient");
    return static_cast<uint32_t>(ctx_.r3);
  }
  uint32_t DriverId() { return LoadBE32(GuestToHost(id_word_)); }
  void Unregister(uint32_t id) {
    ctx_.r3 = id;
    Call("XAudioUnregisterRenderDriverClient");
    EXPECT_EQ(ctx_.r3, 0u);
  }
  uint32_t mixer_ = 0, record_ = 0, id_word_ = 0;
};

TEST_F(RenderDriver, QueriesAnswerTheFixedSettings) {
  struct Case {
    const char* import;
    bool address_in_r4;
    uint32_t value;
  };
  for (const Case& c : {Case{"XAudioGetSpeakerConfig", false, 0x00010001},
                        Case{"XAudioGetVoiceCategoryVolume", true, 0x3F800000},
                        Case{"XAudioGetDuckerLevel", false, 0}}) {
    const uint32_t word = RuntimeHeapAlloc(4, 16);
    StoreBE32(GuestToHost(word), 0xDDDDDDDD);
    // The register the import should ignore gets 7, so reading the address from the wrong one
    // would leave the word at its marker.
    ctx_.r3 = c.address_in_r4 ? 7 : word;
    ctx_.r4 = c.address_in_r4 ? word : 7;
    Call(c.import);
    EXPECT_EQ(ctx_.r3, 0u) << c.import;
    EXPECT_EQ(LoadBE32(GuestToHost(word)), c.value) << c.import;
    // No address, or one that is not guest memory: nothing written, logged once.
    ASSERT_FALSE(GuestRangeCommitted(kBadAddress, 4));
    testkit::LogCapture log;
    // Address 0 is skipped silently, the first bad address logs and the second finds the flag
    // already set, which makes one line in all.
    for (uint32_t address : {0u, kBadAddress, kBadAddress}) {
      ctx_.r3 = c.address_in_r4 ? 0 : address;
      ctx_.r4 = c.address_in_r4 ? address : 0;
      Call(c.import);
      EXPECT_EQ(ctx_.r3, 0u) << c.import;
    }
    // The flag is static in the import, so this count needs no earlier test in the process to have
    // passed a bad address.
    EXPECT_EQ(log.Count("is not guest memory"), 1u) << log.Text();
  }
}

TEST_F(RenderDriver, NinthClientFindsEveryDriverTaken) {
  // Slots are searched from index 0 up, so with all of them free the clients get ids in order.
  for (uint32_t n = 0; n < 8; ++n) {
    ASSERT_EQ(Register(n + 1), 0u);
    EXPECT_EQ(DriverId(), kDriverIdBase + n);
  }
  // E_OUTOFMEMORY, the answer when no slot is free. The id word keeps its marker because the
  // refusal comes before the id is written.
  EXPECT_EQ(Register(9), 0x8007000Eu);
  EXPECT_EQ(DriverId(), 0xDDDDDDDDu);
  EXPECT_EQ(ThreadsRunning(), 8);
  // Each client is called with its own argument word.
  EXPECT_TRUE(testkit::WaitUntil([] {
    // A period makes at most two calls, so three calls show that each thread went on to a second
    // period.
    for (uint32_t n = 1; n <= 8; ++n)
      if (g_calls[n].load() < 3) return false;
    return true;
  }));
  EXPECT_EQ(g_calls[9].load(), 0u);
}

TEST_F(RenderDriver, FreedSlotIsReusedWithItsArgumentWord) {
  testkit::LogCapture log;
  ASSERT_EQ(Register(3), 0u);
  EXPECT_EQ(DriverId(), kDriverIdBase);
  const uint32_t word = RenderDriverSlotAt(0).argument_word.load();
  // The lambda formats the callback as the import's %08X does. The argument appears in host order,
  // although the slot keeps it big-endian.
  EXPECT_EQ(log.Count("XAudioRegisterRenderDriverClient(callback " +
                      [&] { char t[16]; std::snprintf(t, sizeof t, "%08X", mixer_); return std::string(t); }() +
                      ", arg 00000003) -> driver 0"), 1u) << log.Text();
  EXPECT_TRUE(testkit::WaitUntil([] { return g_calls[3].load() > 0; }));
  Unregister(kDriverIdBase);
  // An old thread still running would read the same argument word and could count a call for
  // argument 4.
  ASSERT_TRUE(testkit::WaitUntil([] { return ThreadsRunning() == 0; }));

  ASSERT_EQ(Register(4), 0u);
  EXPECT_EQ(DriverId(), kDriverIdBase);
  EXPECT_EQ(RenderDriverSlotAt(0).argument_word.load(), word);
  EXPECT_EQ(LoadBE32(GuestToHost(word)), 4u);
  EXPECT_TRUE(testkit::WaitUntil([] { return g_calls[4].load() > 0; }));
}

TEST_F(RenderDriver, IdsNeverHandedOutChangeNothing) {
  ASSERT_EQ(Register(5), 0u);
  // The first id is one past the last slot, the second and third have the wrong upper half with
  // index 0, and the last has the right upper half with an index far out of range. Each is still
  // answered with 0.
  for (uint32_t id : {0x41550008u, 0x41560000u, 0u, 0x4155FFFFu}) Unregister(id);
  EXPECT_TRUE(RenderDriverSlotAt(0).active.load());
  const uint32_t before = g_calls[5].load();
  // At least four more calls, so the client has lived through two further periods or more.
  EXPECT_TRUE(testkit::WaitUntil([&] { return g_calls[5].load() > before + 3; }));
  EXPECT_EQ(ThreadsRunning(), 1);
}

// A slot claimed again before its old thread saw the release: the old
// thread stops, only the new one serves the slot.
TEST_F(RenderDriver, OldThreadStopsWhenItsSlotIsClaimedAgain) {
  ASSERT_EQ(Register(6), 0u);
  // The first thread begins with a 50 ms wait, so it is normally still asleep here. If its claim
  // had generation g, the release makes g + 1 and the next claim g + 2, which it can no longer
  // match.
  Unregister(kDriverIdBase);
  ASSERT_EQ(Register(7), 0u);
  EXPECT_EQ(DriverId(), kDriverIdBase);
  EXPECT_TRUE(testkit::WaitUntil([] { return ThreadsRunning() == 1; }));
  EXPECT_TRUE(testkit::WaitUntil([] { return g_calls[7].load() > 3; }));
}

TEST_F(RenderDriver, AddressesOutsideGuestMemoryAreRefused) {
  testkit::LogCapture log;
  // E_INVALIDARG, first for a bad record and then for a bad id word. Both share one log flag,
  // hence the single line expected below.
  EXPECT_EQ(Register(8, kBadAddress), 0x80070057u);
  EXPECT_EQ(Register(8, 0, kBadAddress), 0x80070057u);
  // The addresses are checked before a slot is claimed, so a refusal leaves nothing to undo.
  for (int s = 0; s < kRenderDriverSlots; ++s) EXPECT_FALSE(RenderDriverSlotAt(s).active.load());
  EXPECT_EQ(ThreadsRunning(), 0);
  EXPECT_EQ(log.Count("XAudioRegisterRenderDriverClient: client record or id word"), 1u) << log.Text();

  for (int k = 0; k < 2; ++k) {
    ctx_.r3 = 0;
    ctx_.r4 = kBadAddress;
    // Only the frame address in r4 matters here, and a bad one is still answered with 0.
    Call("XAudioSubmitRenderDriverFrame");
    EXPECT_EQ(ctx_.r3, 0u);
  }
  EXPECT_EQ(log.Count("XAudioSubmitRenderDriverFrame: frame 00001000 is not guest memory"), 1u)
      << log.Text();
}

TEST(RenderDriverPacing, QueueDecidesTheCallsOfAPeriod) {
  struct Case {
    bool running;
    uint32_t queued;
    int calls;
  };
  // The running rows sit on both sides of the limits 2 and 8. The silent row uses the fixed count
  // a thread without output passes.
  for (const Case& c : {Case{true, 0, 2}, Case{true, 1, 2}, Case{true, 2, 1}, Case{true, 7, 1},
                        Case{true, 8, 0}, Case{true, 32, 0}, Case{false, kSilentQueued, 1}}) {
    EXPECT_EQ(RenderCallsThisPeriod(c.running, c.queued), c.calls) << c.running << " " << c.queued;
  }
}

TEST(RenderDriverPacing, LateThreadStartsAgainFromNowInsteadOfCatchingUp) {
  struct Case {
    int64_t deadline, now, next;
  };
  const int64_t d = 1000000000;
  // The next deadline is 1005333000. The rows are 2 ms before the old deadline, 50 ms after it,
  // exactly 100 ms past the next one, and 1 ns beyond that, where now itself becomes the deadline.
  for (const Case& c : {Case{d, d - 2000000, d + kRenderPeriodNs},
                        Case{d, d + 50000000, d + kRenderPeriodNs},
                        Case{d, d + kRenderPeriodNs + 100000000, d + kRenderPeriodNs},
                        Case{d, d + kRenderPeriodNs + 100000001, d + kRenderPeriodNs + 100000001}}) {
    EXPECT_EQ(NextRenderDeadline(c.deadline, c.now), c.next) << c.now - c.deadline;
  }
}

TEST(RenderDriverPacing, SleepsAreWholeMillisecondsRoundedUp) {
  struct Case {
    int64_t ahead;
    uint32_t ms;
  };
  // One period: (5333000 + 999999) / 1000000 = 6 in whole numbers.
  for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{1000000, 1}, Case{1000001, 2},
                        Case{kRenderPeriodNs, 6}, Case{kFirstWaitNs, 50}}) {
    EXPECT_EQ(SleepMillisecondsFor(c.ahead), c.ms) << c.ahead;
  }
}

}  // namespace
