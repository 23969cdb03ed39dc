// The XMA imports on hardware records in guest physical memory, with the
// Context beside each; FFmpeg's decoder pool starts with the first context.
#include <gtest/gtest.h>


#include "audio/xma/xma_context.h"
#include "audio/xma/xma_decoder_pool.h"
#include "audio/xma/xma_hardware_context.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {
using namespace xma;

constexpr uint32_t kBadAddress = 0x00001000;  // below every guest heap: never committed

// One register set shared by all calls, so registers that Call doesn't set carry over from one
// import to the next.
PPCContext g_ctx{};

// Passes the arguments in registers as the guest does; the low 32 bits of r3 afterwards are the
// answer.
uint32_t Call(const char* name, uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0) {
  g_ctx.r3 = r3;
  g_ctx.r4 = r4;
  g_ctx.r5 = r5;
  g_ctx.lr = 0x8200ABCD;
  FindGuestImport(name)(g_ctx, GuestBase());
  return static_cast<uint32_t>(g_ctx.r3);
}

// The import stores the record's address big-endian in a guest word, from which it is read back
// here.
uint32_t Create() {
  const uint32_t out = RuntimeHeapAlloc(4, 16);
  EXPECT_EQ(Call("XMACreateContext", out), 0u);
  return LoadBE32(GuestToHost(out));
}


// The first two contexts of the process, made before any test runs.
struct FirstContexts : ::testing::Environment {
  // Memory has to be reserved before the first import touches it. The order of creation decides
  // the ids: first gets 0, second 1.
  void SetUp() override {
    ASSERT_TRUE(ReserveGuestMemory());
    first = Create();
    second = Create();
  }
  uint32_t first = 0, second = 0;
};
// Registered while statics are initialized, before main; GoogleTest owns the object and runs SetUp
// ahead of the tests, so they find both addresses filled in.
FirstContexts* const g_first =
    static_cast<FirstContexts*>(::testing::AddGlobalTestEnvironment(new FirstContexts));

// A view, not a copy: even a temporary one writes straight to guest memory.
HardwareContext Record(uint32_t address) { return HardwareContext(GuestToHost(address)); }

TEST(XmaContexts, FirstTwoGetIdsZeroAndOneOnAlignedRecords) {
  for (uint32_t address : {g_first->first, g_first->second}) {
    ASSERT_NE(address, 0u);
    EXPECT_EQ(address % 256, 0u);
    // The window in which PhysicalAddressOf adds 0x1000.
    EXPECT_GE(address, 0xE0000000u);
  }
  ASSERT_TRUE(FindXmaContext(g_first->first));
  EXPECT_EQ(FindXmaContext(g_first->first)->id, 0u);
  EXPECT_EQ(FindXmaContext(g_first->second)->id, 1u);
}

TEST(XmaContexts, CreateWithoutAnAddressWordStillMakesOne) {
  // Compared with a count taken here, because contexts made earlier stay in the map.
  const size_t before = XmaContextSnapshot().size();
  EXPECT_EQ(Call("XMACreateContext", 0), 0u);
  EXPECT_EQ(XmaContextSnapshot().size(), before + 1);
}

// One call on one prepared word: `before` goes into word `word`, the import gets r4 and r5 and has
// to answer r3. An empty `after` checks the answer alone.
struct RecordCase {
  const char* name;
  const char* import;
  int word;            // the word set up before the call
  uint32_t before;
  uint64_t r4, r5;
  uint32_t r3;
  std::vector<std::pair<int, uint32_t>> after;  // words after the call
};

class XmaRecordImport : public ::testing::TestWithParam<RecordCase> {};

// Runs every case on a record with a Context and on one without, since the imports have to treat
// the record the same. Comparing whole words also shows that neighbouring fields keep their bits.
TEST_P(XmaRecordImport, ReadsAndWritesTheRecord) {
  const RecordCase& c = GetParam();
  for (bool with_context : {true, false}) {
    // A bare allocation is not in the map, so OnRecord checks its memory and passes the operation
    // a null Context.
    const uint32_t address =
        with_context ? Create() : PhysicalHeapAlloc(kHardwareContextBytes, 256, 4);
    Record(address).SetWord(c.word, c.before);
    EXPECT_EQ(Call(c.import, address, c.r4, c.r5), c.r3) << with_context;
    for (const auto& [word, value] : c.after) {
      EXPECT_EQ(Record(address).Word(word), value) << "W" << word << " " << with_context;
    }
  }
}

// Many values spill over their field on purpose. In input0_high_window, 0x1234 cut to 12 bits is
// 0x234, set below the kept 0xFFFFF000. In input1, 0x1003 becomes 3 and bit 31 of W1 survives. In
// write_offset, 0x28000000 >> 27 is 5. In is_input1_valid only input 0's bit is set, so the answer
// is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmaRecordImport,
    ::testing::Values(
        RecordCase{"input0_high_window", "XMASetInputBuffer0", 0, 0xFFFFF000, 0xE0001000, 0x1234, 0,
                   {{5, 0x00002000}, {0, 0xFFFFF234}}},
        RecordCase{"input0_low", "XMASetInputBuffer0", 0, 0, 0x40010000, 2, 0, {{5, 0x00010000}, {0, 2}}},
        RecordCase{"input1", "XMASetInputBuffer1", 1, 0x80000000, 0xA0123000, 0x1003, 0,
                   {{6, 0x00123000}, {1, 0x80000003}}},
        RecordCase{"read_offset_keeps_top_bits", "XMASetInputBufferReadOffset", 2, 0xFC000000,
                   0x8000, 0, 0, {{2, 0xFC008000}}},
        RecordCase{"write_offset", "XMAGetOutputBufferWriteOffset", 0, 0x28000000, 0, 0, 5, {}},
        RecordCase{"read_offset", "XMAGetOutputBufferReadOffset", 9, 0xFFFFFFFF, 0, 0, 31, {}},
        RecordCase{"set_read_offset", "XMASetOutputBufferReadOffset", 9, 0xFFFFFFE0, 0x25, 0, 0,
                   {{9, 0xFFFFFFE5}}},
        RecordCase{"input0_valid", "XMASetInputBuffer0Valid", 0, 0, 0, 0, 0, {{0, 0x00100000}}},
        RecordCase{"input1_valid", "XMASetInputBuffer1Valid", 0, 0, 0, 0, 0, {{0, 0x00200000}}},
        RecordCase{"output_valid", "XMASetOutputBufferValid", 1, 0x1, 0, 0, 0, {{1, 0x80000001}}},
        RecordCase{"is_input0_valid", "XMAIsInputBuffer0Valid", 0, 0x00100000, 0, 0, 1, {}},
        RecordCase{"is_input1_valid", "XMAIsInputBuffer1Valid", 0, 0x00100000, 0, 0, 0, {}},
        RecordCase{"is_output_valid", "XMAIsOutputBufferValid", 1, 0x80000000, 0, 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmaContexts, ReadOffsetSetsThePacketIndex) {
  const uint32_t address = Create();
  ContextRef context = FindXmaContext(address);
  context->packets_to_skip = 3;
  // 0x8000 is 32768 bits, two packets of 16384, so decoding goes on at packet 2; the skip count
  // belonged to the old position and is dropped.
  Call("XMASetInputBufferReadOffset", address, 0x8000);
  EXPECT_EQ(context->packet_index, 2u);
  EXPECT_EQ(context->packets_to_skip, 0u);
}

TEST(XmaContexts, EnableWakesTheDecodersOnlyWhenTheRingWaitsForInput) {
  struct Case {
    uint32_t read_offset;
    bool wakes;
  };
  // The write offset is 3: a read offset of 3 matches it and wakes, 4 doesn't. Input 1 alone is
  // enough for the input side of the test.
  for (const Case& c : {Case{3, true}, Case{4, false}}) {
    const uint32_t address = Create();
    HardwareContext record = Record(address);
    record.Set(kOutputValid, 1);
    record.Set(kOutputWriteOffset, 3);
    record.Set(kOutputReadOffset, c.read_offset);
    record.Set(kInput1Valid, 1);
    uint64_t before;
    {
      // Released before the call below, because SignalXmaWork takes the same mutex on this thread.
      std::lock_guard<kernel::HostMutex> hold(XmaWorkSignal().mutex);
      before = XmaWorkSignal().counter;
    }
    EXPECT_EQ(Call("XMAEnableContext", address), 0u);
    EXPECT_TRUE(FindXmaContext(address)->enabled.load());
    std::lock_guard<kernel::HostMutex> hold(XmaWorkSignal().mutex);
    EXPECT_EQ(XmaWorkSignal().counter, before + (c.wakes ? 1 : 0)) << c.read_offset;
  }
  const uint32_t address = Create();
  // Enabled first because the flag starts out false, and disabling alone would prove nothing.
  Call("XMAEnableContext", address);
  Call("XMADisableContext", address);
  EXPECT_FALSE(FindXmaContext(address)->enabled.load());
}

TEST(XmaContexts, InitializeStartsTheRecordAndTheHostStateAfresh) {
  testkit::LogCapture log;
  const uint32_t address = Create();
  ContextRef context = FindXmaContext(address);
  const uint32_t init = RuntimeHeapAlloc(56, 16);
  // In order: address and packets of input 0, the same of input 1, read offset, output address and
  // blocks, work address, subframes, channels, rate code, loop start, loop end, and a last word
  // whose top byte, 3, is the loop count.
  const uint32_t words[14] = {0xE0001000, 0x1005, 0x40020000, 7,          0xC000,
                              0xA0030000, 0x28,   0x40040000, 0x12,       1,
                              2,          0x1234, 0x2345,     0x03FFFFFF};
  for (int i = 0; i < 14; ++i) StoreBE32(GuestToHost(init + 4 * i), words[i]);
  // Neither this word nor the output valid bit comes from the init record, so finding them zero
  // later shows that the whole record was cleared first.
  Record(address).SetWord(12, 0x5555);
  Record(address).Set(kOutputValid, 1);
  EXPECT_EQ(Call("XMAInitializeContext", address, init), 0u);
  const HardwareContext r = Record(address);
  EXPECT_EQ(r.Word(5), 0x2000u);
  // 0x1005 cut to the field's 12 bits.
  EXPECT_EQ(r.Get(kInput0Packets), 5u);
  EXPECT_EQ(r.Word(6), 0x20000u);
  EXPECT_EQ(r.Get(kInput1Packets), 7u);
  EXPECT_EQ(r.Word(2), 0xC000u);
  EXPECT_EQ(r.Word(7), 0x30000u);
  // 0x28 is 40, cut to 5 bits it is 8; likewise 0x12 subframes become 2 in 4 bits.
  EXPECT_EQ(r.Get(kOutputBlocks), 8u);
  EXPECT_EQ(r.Word(8), 0x40000u);
  EXPECT_EQ(r.Get(kSubframes), 2u);
  EXPECT_EQ(r.Get(kStereo), 1u);
  EXPECT_EQ(r.Get(kRateCode), 2u);
  EXPECT_EQ(r.Word(3), 0x1234u);
  EXPECT_EQ(r.Word(4), 0x2345u);
  EXPECT_EQ(r.Get(kLoopCount), 3u);
  EXPECT_EQ(r.Get(kOutputValid), 0u);
  EXPECT_EQ(r.Word(12), 0u);
  // 0xC000 is 49152 bits, and 49152 / 16384 = 3.
  EXPECT_EQ(context->packet_index, 3u);
  // The line shows the init record's own values, before the fields cut them: blocks 40 and sub 18,
  // not 8 and 2.
  EXPECT_EQ(log.Count("xma: init context " + std::to_string(context->id) +
                      ": E0001000 1005 40020000 7 off C000 out A0030000 blocks 40 work 40040000 "
                      "sub 18 ch 1 rate 2 loop 00001234 00002345 03FFFFFF"),
            1u)
      << log.Text();

  // Without an init record: a zeroed record and an emptied host state.
  context->pending_samples.assign(100, 7);
  // Leftovers of an earlier stream, none of them zero or empty, so that a field left alone shows
  // below.
  context->packet_index = 9;
  context->packets_to_skip = 2;
  context->recent_packets.emplace_back();
  context->padded = true;
  context->values_to_discard = 5;
  context->frames = context->samples = context->silence_values = 11;
  context->packets_fed = 4;
  EXPECT_EQ(Call("XMAInitializeContext", address, 0), 0u);
  for (int w = 0; w < 16; ++w) EXPECT_EQ(Record(address).Word(w), 0u) << w;
  EXPECT_TRUE(context->pending_samples.empty());
  // With starting values this small the sum is 0 only when both parts are.
  EXPECT_EQ(context->packet_index + context->packets_to_skip, 0u);
  EXPECT_TRUE(context->recent_packets.empty());
  EXPECT_FALSE(context->padded);
  EXPECT_EQ(context->values_to_discard + context->frames + context->samples + context->silence_values, 0u);
  // Counts over the Context's whole life, so a new initialisation leaves it as it was.
  EXPECT_EQ(context->packets_fed, 4u);

  // Only the first four initialisations of the process are logged.
  for (int k = 0; k < 4; ++k) Call("XMAInitializeContext", address, init);
  // Six calls in this test give four lines, which holds only if no earlier initialisation in the
  // process has used one up.
  EXPECT_EQ(log.Count("xma: init context "), 4u) << log.Text();
}

TEST(XmaContexts, ReleaseZeroesTheRecordAndForgetsTheContext) {
  // This record never had a Context, yet release has to clear its 64 bytes all the same; the
  // filler makes sure no word is zero beforehand.
  const uint32_t never = PhysicalHeapAlloc(kHardwareContextBytes, 256, 4);
  for (int w = 0; w < 16; ++w) Record(never).SetWord(w, 0xA5A5A5A5);
  EXPECT_EQ(Call("XMAReleaseContext", never), 0u);
  for (int w = 0; w < 16; ++w) EXPECT_EQ(Record(never).Word(w), 0u) << w;

  const uint32_t address = Create();
  // This reference keeps the Context alive once the release has taken it out of the map, so its
  // flag can still be read.
  ContextRef context = FindXmaContext(address);
  Call("XMAEnableContext", address);
  Call("XMASetInputBuffer0Valid", address);
  EXPECT_EQ(Call("XMAReleaseContext", address), 0u);
  EXPECT_FALSE(FindXmaContext(address));
  EXPECT_FALSE(context->enabled.load());
  // The record's memory stays committed after the release, so the import still reads it and finds
  // the bit cleared.
  EXPECT_EQ(Call("XMAIsInputBuffer0Valid", address), 0u);
}

TEST(XmaContexts, RecordsOutsideGuestMemoryChangeNothing) {
  ASSERT_FALSE(GuestRangeCommitted(kBadAddress, 64));
  testkit::LogCapture log;
  const size_t contexts = XmaContextSnapshot().size();
  for (const char* import : {"XMASetInputBuffer0Valid", "XMAIsOutputBufferValid", "XMAReleaseContext",
                             "XMAEnableContext", "XMAInitializeContext"}) {
    // With r4 at 0, XMAInitializeContext passes its init record check and stops at the bad context
    // record instead.
    EXPECT_EQ(Call(import, kBadAddress, 0, 0), 0u) << import;
  }
  const uint32_t address = Create();
  // The other way round: a good record with a bad init record, which also answers 0.
  EXPECT_EQ(Call("XMAInitializeContext", address, kBadAddress), 0u);
  // Creation reports the bad address as a status, and before it adds a Context, so only the Create
  // above accounts for the one more below.
  EXPECT_EQ(Call("XMACreateContext", kBadAddress), 0xC0000005u);
  EXPECT_EQ(XmaContextSnapshot().size(), contexts + 1);
  // Seven bad addresses give one line, because all imports share one flag that stays set. No
  // earlier test in the process may have passed a bad address.
  EXPECT_EQ(log.Count("is not guest memory"), 1u) << log.Text();
}

// The pool keeps 16 decoders ready for 32000 Hz mono and stereo from the
// first context on, and 16 for every further key a context asks for.
TEST(XmaDecoderPool, KeepsSixteenReadyForEveryKey) {
  // The pool thread, started by the first context, opens these in the background, hence the wait.
  EXPECT_TRUE(testkit::WaitUntil([] { return PooledDecoders({32000, 1}) == 16 && PooledDecoders({32000, 2}) == 16; }));
  const DecoderKey key{44100, 2};
  // Finds nothing but leaves the key in the pool, so that the wake-up below has the thread open 16
  // for it.
  Decoder none = TakePoolDecoder(key);
  EXPECT_FALSE(none.is_open());
  WakeXmaPool();
  EXPECT_TRUE(testkit::WaitUntil([&] { return PooledDecoders(key) == 16; }));
  Decoder taken = TakePoolDecoder(key);
  ASSERT_TRUE(taken.is_open());
  EXPECT_EQ(taken.key, key);
  // Taking left 15 and this wake-up brings back 16; the returned decoder then makes 17, kept
  // because the key holds fewer than 64.
  WakeXmaPool();
  EXPECT_TRUE(testkit::WaitUntil([&] { return PooledDecoders(key) == 16; }));
  ReturnPoolDecoder(taken);
  EXPECT_EQ(PooledDecoders(key), 17u);
}

TEST(XmaDecoder, OpensForEveryRateMonoAndStereo) {
  for (uint32_t code = 0; code < 4; ++code) {
    for (uint32_t channels : {1u, 2u}) {
      Decoder d;
      ASSERT_TRUE(OpenXmaDecoder(d, 7, SampleRateOfCode(code), channels)) << code << " " << channels;
      EXPECT_EQ(d.key, (DecoderKey{SampleRateOfCode(code), channels}));
      CloseXmaDecoder(d);
      EXPECT_FALSE(d.is_open());
      // The key is cleared along with the pointers, so a closed Decoder looks like a fresh one and
      // can be opened again.
      EXPECT_EQ(d.key, DecoderKey{});
    }
  }
}

TEST(XmaDecoder, FailureIsLoggedWithTheContext) {
  testkit::LogCapture log;
  Decoder d;
  // Zero channels fail only after the codec context, packet and frame have been allocated, so this
  // also checks that a failed opening leaves the Decoder empty.
  EXPECT_FALSE(OpenXmaDecoder(d, 7, 48000, 0));
  EXPECT_FALSE(d.is_open());
  EXPECT_EQ(log.Count("xma: context 7: can't open the XMA2 decoder (48000 Hz, 0 ch): error "), 1u)
      << log.Text();
}

}  // namespace
