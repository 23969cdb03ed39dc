// The statistics report (its counters, the game's mixer counters where
// their pages are committed, the per-context lines of VOSK_XMALOG) and the
// three workers decoding a context set up through the imports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/xma/xma_hardware_context.h"
#include "audio/xma_decoding/test_support/xma_fixture.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_report.h"
#include "audio/xma_decoding/xma_worker.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {
using namespace xma;

// Game A's mixer counters: slept, given up, after (ms), errors.
constexpr uint32_t kMixer[4] = {0x8335692C, 0x83356924, 0x832DA5D0, 0x83356928};

void CommitMixerCounters() {
  for (uint32_t address : kMixer) ASSERT_TRUE(CommitGuestMemory(address & ~0xFFFu, 0x1000));
  for (uint32_t k = 0; k < 4; ++k) StoreBE32(GuestToHost(kMixer[k]), 11 * (k + 1));
}

TEST(XmaReport, CountersOfTheLastTenSecondsAndTheMixers) {
  testkit::GuestScratch(16);
  DecodingStatistics& s = XmaDecodingStatistics();
  WaitStatistics& w = XmaWaitStatistics();
  auto report = [](const std::vector<ContextRef>& contexts) {
    testkit::LogCapture log;
    ReportXmaStatistics(contexts);
    return log.Text();
  };
  s.rings_found_empty = 3;
  s.times_out_of_input = 4;
  s.went_on = 5;
  s.padded = 6;
  s.longest_pass_ns = 2'500'000;
  s.decoders_opened_late = 9;
  w.waits = 2;
  w.total_ns = 3'500'000;
  w.longest_ns = 2'000'000;
  w.longest_thread = 7;
  const uint64_t frames = s.frames_decoded;
  // The mixer's pages aren't there yet: its counters read 0.
  std::string text = report({});
  EXPECT_NE(text.find("xma: 0 contexts, " + std::to_string(frames) +
                      " frames decoded so far; in the last 10 s: 3 rings found empty, 4 times out "
                      "of input (5 went on, 6 padded), longest pass 2.5 ms"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("xma: the game waited for a context 2 times, 3.5 ms, longest 2.0 ms (thread "
                      "7); 9 decoders opened late; its mixer has slept 0 times for samples and "
                      "given up 0 times (after 0 ms), 0 errors"),
            std::string::npos)
      << text;
  // Set back to 0, and the mixer's counters in the order slept, given up, after, errors.
  CommitMixerCounters();
  text = report({});
  EXPECT_NE(text.find("in the last 10 s: 0 rings found empty, 0 times out of input (0 went on, 0 "
                      "padded), longest pass 0.0 ms"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("xma: the game waited for a context 0 times, 0.0 ms, longest 0.0 ms (thread "
                      "7); 0 decoders opened late; its mixer has slept 11 times for samples and "
                      "given up 22 times (after 33 ms), 44 errors"),
            std::string::npos)
      << text;
  EXPECT_EQ(s.frames_decoded, frames);  // never set back
}

// With VOSK_XMALOG, a line for each context that is enabled or was fed.
TEST(XmaReport, ContextLinesWithXmaLog) {
  testkit::XmaFixture fed(2, 3, 31), idle(1, 3, 31);
  fed.SetInput(0, testkit::RepeatPacket(testkit::MakeXma2Packet(testkit::FixtureStream(2), 16), 3));
  fed.SetInput(1, {testkit::MakeXma2Packet(testkit::FixtureStream(2), 16)});
  fed.Step();
  fed.Context().enabled = false;
  idle.Context().enabled = false;
  const std::vector<ContextRef> contexts = {
      std::shared_ptr<Context>(std::shared_ptr<Context>{}, &fed.Context()),
      std::shared_ptr<Context>(std::shared_ptr<Context>{}, &idle.Context())};
  const bool had = std::getenv("VOSK_XMALOG") != nullptr;
  for (bool on : {false, true}) {
    _putenv(on ? "VOSK_XMALOG=1" : "VOSK_XMALOG=");
    testkit::LogCapture log;
    ReportXmaStatistics(contexts);
    const std::string line = "xma:   context " + std::to_string(fed.Context().id) +
                             ": disabled, packets 1, in 11 (buffer 0, packet 1), out valid 1 read "
                             "0 write 24 of 31, pending 4096";
    EXPECT_EQ(log.Count(line), on ? 1u : 0u) << log.Text();
    EXPECT_EQ(log.Count("xma:   context " + std::to_string(idle.Context().id) + ":"), 0u);
    EXPECT_EQ(log.Count("xma:   context"), on ? 1u : 0u);
  }
  _putenv(had ? "VOSK_XMALOG=1" : "VOSK_XMALOG=");
}

}  // namespace

namespace {

uint32_t PhysicalBlock(uint32_t bytes) { return PhysicalHeapAlloc(bytes, 256, 4); }

PPCContext Call(const char* name, uint32_t r3, uint32_t r4 = 0) {
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = r3;
  ctx.r4 = r4;
  testkit::CallImport(name, ctx);
  return ctx;
}

// Two contexts made by the game's calls: the enabled one is decoded by the
// workers into its ring; after 10 s the first worker reports, with a line
// for that context alone.
// A worker tells a context whose lock another thread holds (it tries again
// soon, as that thread may not signal) from one that had its turn, and a
// turn that wrote blocks from one that found no room.
TEST(XmaWorkers, APassSaysWhetherAContextWasHeldOrHadItsTurn) {
  testkit::XmaFixture f(2, 3, 31);
  f.SetInput(0, testkit::RepeatPacket(testkit::MakeXma2Packet(testkit::FixtureStream(2), 16), 2));
  XmaPassOutcome outcome;
  {
    std::lock_guard<kernel::HostMutex> hold(f.Context().lock);
    EXPECT_FALSE(RunXmaPass({f.Ref()}, &outcome));
    EXPECT_TRUE(outcome.busy);
    EXPECT_FALSE(outcome.stepped);
  }
  EXPECT_TRUE(f.TakeOutput().empty());
  RunXmaPass({f.Ref()}, &outcome);
  EXPECT_FALSE(outcome.busy);
  EXPECT_TRUE(outcome.stepped);
  EXPECT_TRUE(outcome.worked);
  // 3 stereo blocks fill 24 of the 31 output blocks: no room for a fourth.
  RunXmaPass({f.Ref()}, &outcome);
  EXPECT_TRUE(outcome.stepped);
  EXPECT_FALSE(outcome.worked);
  EXPECT_EQ(f.TakeOutput().size(), 3u * 1024u);
  RunXmaPass({f.Ref()}, &outcome);
  EXPECT_TRUE(outcome.worked);
  EXPECT_FALSE(f.TakeOutput().empty());
  // Not enabled: neither.
  f.Context().enabled = false;
  RunXmaPass({f.Ref()}, &outcome);
  EXPECT_FALSE(outcome.busy || outcome.stepped);
}

TEST(XmaWorkers, DecodeEnabledContextsAndReportEveryTenSeconds) {
  if (!std::getenv("VOSK_XMALOG")) GTEST_SKIP() << "runs in its own CTest entry with VOSK_XMALOG";
  testkit::LogCapture log;
  testkit::GuestScratch(16);
  CommitMixerCounters();
  const uint32_t out = testkit::GuestScratch(8);
  ASSERT_EQ(Call("XMACreateContext", out).r3, 0u);
  ASSERT_EQ(Call("XMACreateContext", out + 4).r3, 0u);
  const uint32_t record = LoadBE32(GuestToHost(out));
  const uint32_t idle = LoadBE32(GuestToHost(out + 4));

  const std::vector<uint8_t> packet = testkit::MakeXma2Packet(testkit::FixtureStream(2), 16);
  const uint32_t input = PhysicalBlock(8 * 2048);
  for (uint32_t p = 0; p < 8; ++p) std::copy(packet.begin(), packet.end(), GuestToHost(input + 2048 * p));
  const uint32_t ring = PhysicalBlock(31 * 256);
  const uint32_t init = testkit::GuestScratch(56);
  const uint32_t words[14] = {input, 8, 0, 0, 0, ring, 31, 0, 0, 1, 3, 0, 0, 0};
  for (int k = 0; k < 14; ++k) StoreBE32(GuestToHost(init + 4 * k), words[k]);
  Call("XMAInitializeContext", record, init);
  Call("XMASetInputBuffer0Valid", record);
  Call("XMASetOutputBufferValid", record);
  Call("XMAEnableContext", record);

  HardwareContext r(GuestToHost(record));
  ASSERT_TRUE(testkit::WaitUntil([&] { return Call("XMAGetOutputBufferWriteOffset", record).r3 != 0; }));
  EXPECT_EQ(Call("XMAGetOutputBufferWriteOffset", record).r3, 24u);  // 3 stereo blocks fit
  bool sound = false;
  for (uint32_t i = 0; i < 24 * 256; i += 4) sound |= LoadBE16(GuestToHost(ring + i)) != 0;
  EXPECT_TRUE(sound);
  EXPECT_EQ(r.Get(kInputReadOffset), 16384u);

  ASSERT_TRUE(testkit::WaitUntil([&] { return log.Count("xma: the game waited for a context") > 0; },
                                 60000));
  const std::string text = log.Text();
  EXPECT_NE(text.find(" contexts, "), std::string::npos) << text;
  EXPECT_NE(text.find("its mixer has slept 11 times for samples and given up 22 times (after 33 "
                      "ms), 44 errors"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(": enabled, packets 1, in 10 (buffer 0, packet 1), out valid 1 read 0 write "
                      "24 of 31, pending 4096"),
            std::string::npos)
      << text;
  EXPECT_EQ(log.Count("xma:   context"), 1u) << text;
  EXPECT_NE(idle, record);  // the second, never enabled nor fed, has no line
}

}  // namespace
