// The command processor on hand-built streams in physical memory.
#include "gpu/command/pm4_executor.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include <string>
#include <vector>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_memory_access.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/command/pm4_waits.h"
#include "runtime/kernel/time/guest_time.h"
#include "tests/support/pm4_stream.h"
#include "gpu/gpu_endian.h"
#include "gpu/video/renderer_calls_standin.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {
using namespace pm4test;

// Gives each test fresh GPU state and two blocks of physical memory: buffer_ for the command
// stream and data_ for what the packets read or write. A test that needs a ring or a second thread
// fills buffer_ and calls ExecutePm4Buffer itself, because Run uses a linear buffer on the test's
// own thread.
class Pm4 : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshGpuState();
    buffer_ = AllocPhysical(0x10000);
    data_ = AllocPhysical(0x2000);
  }
  void TearDown() override {
    FreePhysical(buffer_);
    FreePhysical(data_);
  }
  // Executes the stream as a linear buffer at depth 0.
  void Run(const Stream& s) { RunAt(buffer_, s); }
  // With ring size 0 the pass publishes no read pointer, and runs from 0x2000 up take the block
  // copy.
  void RunAt(const PhysicalBlock& block, const Stream& s) {
    Put(block, s.words());
    ExecutePm4Buffer(ctx_, block.guest, 0, s.size(), 0, 0);
  }
  static uint32_t Reg(uint32_t index) { return GpuRegisterFile::Read(index); }
  // Counter 0 follows registers 0x4000 to 0x43FF and counter 1 follows 0x4400 to 0x47FF.
  static uint32_t Changes(int k) { return TheCommandProcessor().constant_changes[k].load(); }
  // Loads big-endian, so a test sees the value that guest code would load from data_.
  uint32_t DataWord(uint32_t i) const { return LoadBE32(GuestToHost(data_.guest + 4 * i)); }

  alignas(64) PPCContext ctx_{};
  PhysicalBlock buffer_, data_;
};

TEST_F(Pm4, SeededRegistersAndAllOthersZero) {
  EXPECT_EQ(Reg(0x0F00), 0x08100748u);
  EXPECT_EQ(Reg(0x0F01), 0x0000200Eu);
  EXPECT_EQ(Reg(0x194C), 0x000002D0u);
  EXPECT_EQ(Reg(0x1951), 0x00000001u);
  EXPECT_EQ(Reg(0x1961), 0x050002D0u);
  int nonzero = 0;
  // Counts over the whole file, so a seed beyond the five checked above would make this fail.
  for (uint32_t i = 0; i < kGpuRegisterCount; ++i) nonzero += Reg(i) != 0;
  EXPECT_EQ(nonzero, 5);
  // Stored big-endian where the game reads them.
  EXPECT_EQ(LoadBE32(GuestToHost(0x7FC80000 + 4 * 0x0F00)), 0x08100748u);
}

struct EndianCase {
  uint32_t mode, expected;
};
// Mode 1 swaps the bytes within each half, mode 2 reverses all four and mode 3 exchanges the
// halves. Mode 6 is expected to act like mode 2, whose low two bits it shares.
class EndianModes : public ::testing::TestWithParam<EndianCase> {};
TEST_P(EndianModes, SwapTheBytesOfAWord) {
  EXPECT_EQ(GpuEndianSwap(0x11223344, GetParam().mode), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(All, EndianModes,
                         ::testing::Values(EndianCase{0, 0x11223344}, EndianCase{1, 0x22114433},
                                           EndianCase{2, 0x44332211}, EndianCase{3, 0x33441122},
                                           EndianCase{6, 0x44332211}));

// Register runs: where values land and how the constant-change counters move.
struct RunCase {
  const char* name;
  uint32_t first;
  uint32_t count;
  bool one_register;
  // Expected values of the two change counters after the run, starting from fresh state.
  uint32_t changes0, changes1;
};
class RegisterRuns : public Pm4, public ::testing::WithParamInterface<RunCase> {};
TEST_P(RegisterRuns, LandInTheRegisterFileWithTheirChangeCounts) {
  const RunCase& c = GetParam();
  Stream s;
  s.Add({Type0(c.first, c.count, c.one_register)});
  for (uint32_t i = 0; i < c.count; ++i) s.Add({0x1000 + i});
  Run(s);
  // Each value goes to the same register, so only the last one stays: a count of 3 leaves 0x1002.
  if (c.one_register) {
    EXPECT_EQ(Reg(c.first), 0x1000 + c.count - 1);
  } else {
    for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(Reg(c.first + i), 0x1000 + i) << i;
  }
  EXPECT_EQ(Changes(0), c.changes0);
  EXPECT_EQ(Changes(1), c.changes1);
}
// A block raises a counter once, whatever its length, while a one-register run raises it for each
// write, so 3 values at 0x4010 give 3. The block at 0x43FE ends at 0x4401 and touches both ranges.
INSTANTIATE_TEST_SUITE_P(
    All, RegisterRuns,
    ::testing::Values(RunCase{"below_render_state", 0x0100, 4, false, 0, 0},
                      RunCase{"render_state_block", 0x2100, 8, false, 0, 0},
                      RunCase{"vertex_constants_block", 0x4000, 16, false, 1, 0},
                      RunCase{"block_across_both_ranges", 0x43FE, 4, false, 1, 1},
                      RunCase{"pixel_constants_block", 0x4400, 4, false, 0, 1},
                      RunCase{"one_register_counts_each_write", 0x4010, 3, true, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The ring size of 0x1000 rules out the block copy, so three values make three changes where a
// linear buffer would make one. The header and its three values then put the read pointer at 4.
TEST_F(Pm4, RingRunsGoThroughTheRegisterWriteOneByOne) {
  Stream s;
  s.Registers(0x4400, {1, 2, 3});
  Put(buffer_, s.words());
  ExecutePm4Buffer(ctx_, buffer_.guest, 0, s.size(), 0x1000, 0);
  EXPECT_EQ(Reg(0x4402), 3u);
  EXPECT_EQ(Changes(1), 3u);
  // The ring's progress is published after the packet.
  EXPECT_EQ(Reg(kRegRingReadPointer), 4u);
}

TEST_F(Pm4, RegisterWriteRules) {
  // The type-1 packet writes 0xAA to the first register it names and 0xBB to the second. The
  // type-2 word after it has no body and is only stepped over.
  Run(Stream().Registers(kRegHighBitCleared, {0x80000001}).Add({Type1(0x10, 0x11), 0xAA, 0xBB, kType2}));
  EXPECT_EQ(Reg(kRegHighBitCleared), 0x00000001u);
  EXPECT_EQ(Reg(0x10), 0xAAu);
  EXPECT_EQ(Reg(0x11), 0xBBu);
  WriteGpuRegister(0x8000, 5);  // above the file: ignored
  EXPECT_EQ(LoadBE32(GuestToHost(kGpuRegisterBase + 4 * 0x8000)), 0u);
}

TEST_F(Pm4, ScratchRegistersAreWrittenBackWhenTheirMaskBitIsSet) {
  WriteGpuRegister(kRegScratchMask, 0x05);  // scratch 0 and 2
  WriteGpuRegister(kRegScratchAddress, data_.physical);
  Run(Stream().Registers(kRegScratchFirst, {0x11112222, 0x33334444, 0x55556666}));
  EXPECT_EQ(DataWord(0), 0x11112222u);
  // Scratch 1 has its mask bit clear, so the register is written but its slot in memory keeps its
  // 0.
  EXPECT_EQ(DataWord(1), 0u);
  EXPECT_EQ(DataWord(2), 0x55556666u);
  WriteGpuRegister(kRegScratchAddress, data_.physical | 1);  // halves exchanged
  // The two bytes in each half are equal, so the exchange of the halves is the only change that
  // shows.
  WriteGpuRegister(kRegScratchFirst, 0xAAAABBBB);
  EXPECT_EQ(DataWord(0), 0xBBBBAAAAu);
}

TEST_F(Pm4, BadType0HeaderIsLoggedAndEndsThePass) {
  testkit::LogCapture log;
  // The first packet fills words 0 and 1, which puts the bad header at word 2 of 7. Its second
  // register would be 0x5FFF + 1 = 0x6000, just past the limit. The write to 0x100 shows whether
  // the pass went on after it.
  Run(Stream().Registers(0x5FFF, {7}).Add({Type0(0x5FFF, 2), 1, 2}).Registers(0x100, {9}));
  EXPECT_EQ(Reg(0x5FFF), 7u);
  EXPECT_EQ(Reg(0x100), 0u);
  char line[200];
  snprintf(line, sizeof line,
           "gpu: bad packet header %08X at dword 2 of 7 (buffer %08X, depth 0, frame 0); previous "
           "header %08X",
           Type0(0x5FFF, 2), buffer_.guest, Type0(0x5FFF, 1));
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
}

TEST_F(Pm4, RunsAndPacketsThatDoNotFitAreCutOrDropped) {
  // A type-0 run longer than the buffer is cut at the end.
  Stream s;
  // The header asks for four values and only two follow, so two registers are written.
  s.Add({Type0(0x200, 4), 1, 2});
  Run(s);
  EXPECT_EQ(Reg(0x200), 1u);
  EXPECT_EQ(Reg(0x201), 2u);
  // A type-3 packet without all its body ends the pass.
  Stream t;
  // The header promises three body words and two are there. Nothing is stored at all, since the
  // length is checked before the body is read.
  t.Add({Type3(0x2D, 3), 0x00000010, 5});
  Run(t);
  EXPECT_EQ(Reg(0x4010), 0u);
}

TEST_F(Pm4, SetConstantsUsesTheBaseOfItsType) {
  // The type sits in bits 16 to 23 of the index word: type 0 gives 0x4000 + 4, type 1 gives 0x4800
  // + 6, and type 7, outside the table, gives 0x2000 + 0x10. Opcodes 0x55 and 0x56 take a register
  // number without a base.
  Run(Stream()
          .Packet3(0x2D, {0x00000004, 10, 11})
          .Packet3(0x2D, {0x00010006, 20})
          .Packet3(0x2D, {0x00070010, 30})
          .Packet3(0x55, {0x0500, 40, 41})
          .Packet3(0x56, {0xA000, 50}));
  EXPECT_EQ(Reg(0x4004), 10u);
  EXPECT_EQ(Reg(0x4005), 11u);
  EXPECT_EQ(Reg(0x4806), 20u);
  EXPECT_EQ(Reg(0x2010), 30u);
  EXPECT_EQ(Reg(0x0501), 41u);
  EXPECT_EQ(Reg(0x2000), 0u);  // 0xA000 is past the file: not wrapped
}

TEST_F(Pm4, LoadConstantsFromMemoryCopiesABlock) {
  Put(data_, {0x10, 0x20, 0x30});
  // Bit 30 of the address is masked off before the lookup, so the block at data_ is still found.
  // Three words from 0x43FE end at 0x4400, and the single copy raises both counters once.
  Run(Stream().Packet3(0x2F, {data_.physical | 0x40000000, 0x00000000 | 0x3FE, 3}));
  EXPECT_EQ(Reg(0x43FE), 0x10u);
  EXPECT_EQ(Reg(0x4400), 0x30u);
  EXPECT_EQ(Changes(0), 1u);
  EXPECT_EQ(Changes(1), 1u);
}

TEST_F(Pm4, ReadModifyWriteAndConditionalWrite) {
  WriteGpuRegister(0x300, 0xFF00FF00);
  WriteGpuRegister(0x301, 0x0000FFFF);
  // The first packet computes (0xFF00FF00 & 0xFFFF0000) | 1 = 0xFF000001. In the second, bit 31
  // makes 0x301 a register that supplies the mask, and 0x302 starts at 0, so only the OR value 0xF
  // remains.
  Run(Stream()
          .Packet3(0x21, {0x300, 0xFFFF0000, 0x00000001})
          .Packet3(0x21, {0x80000000u | 0x302, 0x301, 0x0000000F}));
  EXPECT_EQ(Reg(0x300), 0xFF000001u);
  EXPECT_EQ(Reg(0x302), 0x0000000Fu);
  Put(data_, {0x12345678});
  // Register 0x300 now holds 0xFF000001, and its low byte equals the reference 1. The memory word
  // masked with 0xFF00 is 0x5600, which is above 0x5000. Bit 8 in the last packet sends its value
  // to memory instead of a register, at byte 8, which is DataWord(2).
  Run(Stream()
          .Packet3(0x45, {0x3, 0x300, 0x01, 0x000000FF, 0x310, 0x77})            // register: equal
          .Packet3(0x45, {0x10 | 0x6, data_.physical | 2, 0x5000, 0xFF00, 0x311, 0x88})  // memory: >
          .Packet3(0x45, {0x0, 0x300, 0, 0, 0x312, 0x99})                          // never
          .Packet3(0x45, {0x100 | 0x7, 0x300, 0, 0, (data_.physical + 8) | 2, 0xAB}));  // to memory
  EXPECT_EQ(Reg(0x310), 0x77u);
  EXPECT_EQ(Reg(0x311), 0x88u);
  EXPECT_EQ(Reg(0x312), 0u);
  EXPECT_EQ(DataWord(2), 0xABu);
}

struct MemoryWriteCase {
  uint32_t mode, stored_big_endian;
};
class MemoryWrites : public Pm4, public ::testing::WithParamInterface<MemoryWriteCase> {};
TEST_P(MemoryWrites, HonourTheEndianModeOfTheAddress) {
  // Two values are sent with one address, so the second check also shows that the mode bits apply
  // to the word at address + 4.
  Run(Stream().Packet3(0x3D, {data_.physical | GetParam().mode, 0x11223344, 0x55667788}));
  // Mode 0 leaves the value in little-endian order, so 0x11223344 reads back big-endian as
  // 0x44332211; mode 2 gives the guest the value unchanged.
  EXPECT_EQ(DataWord(0), GetParam().stored_big_endian);
  EXPECT_EQ(DataWord(1), ByteSwap32(GpuEndianSwap(0x55667788, GetParam().mode)));
  // Reading back with the same mode gives the value.
  EXPECT_EQ(ReadGpuMemoryWord(data_.physical | GetParam().mode), 0x11223344u);
}
INSTANTIATE_TEST_SUITE_P(All, MemoryWrites,
                         ::testing::Values(MemoryWriteCase{0, 0x44332211}, MemoryWriteCase{1, 0x33441122},
                                           MemoryWriteCase{2, 0x11223344}, MemoryWriteCase{3, 0x22114433}));

TEST_F(Pm4, RegisterToMemoryEventAndExtentsWrites) {
  WriteGpuRegister(0x400, 0xCAFEF00D);
  TheCommandProcessor().frame_counter = 42;
  // Opcode 0x58 writes its third word, or the frame counter when bit 31 of the first word is set,
  // so the same 0x1234 must not show up in the second case. The extents address carries mode 3,
  // and its halfwords are still expected in big-endian order.
  Run(Stream()
          .Packet3(0x3E, {0x400, data_.physical | 2})
          .Packet3(0x58, {0, (data_.physical + 4) | 2, 0x1234})
          .Packet3(0x58, {0x80000000u, (data_.physical + 8) | 2, 0x1234})
          .Packet3(0x5A, {0, (data_.physical + 16) | 3}));
  EXPECT_EQ(DataWord(0), 0xCAFEF00Du);
  EXPECT_EQ(DataWord(1), 0x1234u);
  EXPECT_EQ(DataWord(2), 42u);
  const uint8_t* e = GuestToHost(data_.guest + 16);
  const uint16_t expected[6] = {0, 320, 0, 320, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LoadBE16(e + 2 * i), expected[i]) << i;
}

TEST_F(Pm4, UnallocatedAddressIsLoggedOncePerRun) {
  testkit::LogCapture log;
  const uint32_t gone = 0x1FF00000, other = 0x1FE00000;
  // Both addresses must be unmapped for this test to mean anything, since a write to allocated
  // memory would give no line.
  ASSERT_EQ(PhysicalToGuest(gone), 0u);
  ASSERT_EQ(PhysicalToGuest(other), 0u);
  // The second write repeats the address just reported and adds no line.
  Run(Stream().Packet3(0x3D, {gone | 2, 1}).Packet3(0x3D, {gone | 2, 2}));
  EXPECT_EQ(log.Count("gpu: physical address 1FF00000 is not allocated"), 1u);
  // The other address comes in between, so the first one is reported again and its count rises to
  // 2.
  Run(Stream().Packet3(0x3D, {other, 1}).Packet3(0x3D, {gone, 2}));
  EXPECT_EQ(log.Count("gpu: physical address 1FF00000 is not allocated"), 2u);
  EXPECT_EQ(log.Count("gpu: physical address 1FE00000 is not allocated"), 1u);
  // Indirect buffers and loads from unallocated memory are skipped the same way.
  Run(Stream().Packet3(0x3F, {0x1FD00000, 16}).Packet3(0x2F, {0x1FC00000, 0x4000, 4}));
  EXPECT_EQ(log.Count("gpu: physical address 1FD00000 is not allocated"), 1u);
  EXPECT_EQ(log.Count("gpu: physical address 1FC00000 is not allocated"), 1u);
}

TEST_F(Pm4, IndirectBuffersNestFiveLevelsDeep) {
  // Buffer k (k = 1..6) sets register 0x100 + k and calls buffer k + 1.
  std::vector<PhysicalBlock> buffers;
  // Seven blocks for k up to 6: index 0 is never called, so that the index and k agree.
  for (int k = 0; k < 7; ++k) buffers.push_back(AllocPhysical(0x1000));
  for (int k = 1; k <= 6; ++k) {
    Stream s;
    s.Registers(0x100 + k, {static_cast<uint32_t>(k)});
    // The length of 5 is two words for the register packet and three for the call. Odd buffers
    // call with 0x3F and even ones with 0x37, so both opcodes take part in the nesting.
    if (k < 6) s.Packet3(k % 2 ? 0x3F : 0x37, {buffers[k + 1].physical, 5});
    Put(buffers[k], s.words());
  }
  // Buffer 1 runs at depth 1 and buffer 5 at depth 5, which is where the call to buffer 6 is
  // refused.
  Run(Stream().Packet3(0x3F, {buffers[1].physical, 5}).Registers(0x100, {0xEE}));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(Reg(0x100 + k), static_cast<uint32_t>(k)) << k;
  EXPECT_EQ(Reg(0x106), 0u);       // the packet met at depth 5 is skipped
  EXPECT_EQ(Reg(0x100), 0xEEu);    // the ring's pass goes on afterwards
  for (const PhysicalBlock& b : buffers) FreePhysical(b);
}

TEST_F(Pm4, SwapPacketEndsTheFrame) {
  testkit::LogCapture log;
  const uint32_t slot = data_.guest, fetch = data_.guest + 0x400;
  // With all bits set, the word shows which address bits the swap packet keeps: 0x1FFFF000.
  StoreBE32(GuestToHost(fetch + 4), 0xFFFFFFFF);
  alignas(64) PPCContext c{};
  c.r3 = slot;
  c.r4 = fetch;
  // VdSwap writes the marked packet into the game's stream.
  testkit::CallImport("VdSwap", c);
  EXPECT_EQ(c.r3, 0u);
  std::vector<uint32_t> packet(64);
  for (int i = 0; i < 64; ++i) packet[i] = LoadBE32(GuestToHost(slot + 4 * i));
  // Type 3, opcode 0x10 and a length field of 0x3E, which means 63 body words: with the header,
  // the packet fills all 64 words.
  EXPECT_EQ(packet[0], 0xC03E1000u);
  EXPECT_EQ(packet[1], 0x53574150u);
  EXPECT_EQ(packet[2], 0x1FFFF000u);
  Stream s;
  for (uint32_t w : packet) s.Add({w});
  s.Packet3(0x10, {0x12345678, 1});  // another no-op: nothing
  s.Packet3(0x10, {0x53574150});     // SWAP with one body word
  Run(s);
  const RendererCallRecord record = RecordedRendererCalls();
  // The packet between the two swaps has another first word and ends no frame. The last swap has
  // no second word, so its frame ends with 0.
  EXPECT_EQ(record.frame_ends, (std::vector<uint32_t>{0x1FFFF000u, 0u}));
  EXPECT_EQ(TheCommandProcessor().frame_counter.load(), 2u);
  EXPECT_EQ(log.Count("gpu: frame 1\n"), 1u) << log.Text();
  EXPECT_EQ(log.Count("gpu: frame 2\n"), 1u);
  EXPECT_EQ(log.Count("gpu: first PM4 type-3 opcode 10 (63 dwords)"), 1u);
  // This shorter text also matches the line with the word count, so 1 means that the opcode was
  // announced only once.
  EXPECT_EQ(log.Count("gpu: first PM4 type-3 opcode 10"), 1u);
}

TEST_F(Pm4, DrawPacketsReachTheDrawEntry) {
  // The index count is in the top half, bit 11 selects 32-bit indices, bits 6 and 7 the index
  // source, and the low bits the primitive type.
  const uint32_t indexed = (300u << 16) | 0x800 | (0 << 6) | 4;  // 32-bit indices in memory
  const uint32_t automatic = (6u << 16) | (2 << 6) | 8;
  Run(Stream()
          .Packet3(0x36, {indexed, 0x01234560, 0x80000000u | 300})
          .Packet3(0x22, {0xDEAD, automatic, 0x11111111, 0x22222222})
          .Packet3(0x22, {0xDEAD})  // no draw word
          .Packet3(0x36, {indexed, 0x01234560}));  // too short for an index base
  const RendererCallRecord r = RecordedRendererCalls();
  // Four packets give three draws, because the one holding only 0xDEAD has nothing left after its
  // skipped first word. The packet without a size word still draws, with an index base of 0.
  ASSERT_EQ(r.draws.size(), 3u);
  EXPECT_EQ(r.draws[0].primitive_type, 4u);
  EXPECT_EQ(r.draws[0].index_count, 300u);
  EXPECT_EQ(r.draws[0].source_select, 0u);
  EXPECT_TRUE(r.draws[0].index_32bit);
  EXPECT_EQ(r.draws[0].index_base, 0x01234560u);
  // Taken from the top two bits of the size word, 0x80000000 | 300.
  EXPECT_EQ(r.draws[0].index_endian, 2u);
  EXPECT_EQ(r.draws[1].primitive_type, 8u);
  EXPECT_EQ(r.draws[1].index_count, 6u);
  EXPECT_EQ(r.draws[1].source_select, 2u);
  EXPECT_FALSE(r.draws[1].index_32bit);
  EXPECT_EQ(r.draws[1].index_base, 0u);
  EXPECT_EQ(r.draws[2].index_base, 0u);
}

TEST_F(Pm4, ShaderLoadsInlineAndFromMemory) {
  Put(data_, {0xA1, 0xA2, 0xA3});
  Run(Stream()
          .Packet3(0x2B, {1, 2, 0xB1, 0xB2, 0xB3})   // two of three inline words
          .Packet3(0x2B, {0, 9, 0xC1})                // count cut to what is there
          .Packet3(0x27, {data_.physical | 2, 3}));
  // Inline loads name the type in a word of their own, while the load from memory carries it in
  // the low two bits of the address.
  const RendererCallRecord r = RecordedRendererCalls();
  ASSERT_EQ(r.shaders.size(), 3u);
  EXPECT_EQ(r.shaders[0].type, 1u);
  EXPECT_EQ(r.shaders[0].words, (std::vector<uint32_t>{0xB1, 0xB2}));
  EXPECT_EQ(r.shaders[1].words, (std::vector<uint32_t>{0xC1}));
  EXPECT_EQ(r.shaders[2].type, 2u);
  EXPECT_EQ(r.shaders[2].words, (std::vector<uint32_t>{0xA1, 0xA2, 0xA3}));
}

TEST_F(Pm4, PredicatedPacketsFollowTheBinMask) {
  // The final argument sets the predicate bit of the header. In fresh state select and mask share
  // a bit, so the packet runs.
  Run(Stream().Packet3(0x2D, {0x10, 1}, true));
  EXPECT_EQ(Reg(0x4010), 1u);
  // Opcode 0x60 clears only the low half of the mask, and 0x61 then clears the rest, which stops
  // the packet for 0x12. The last packet has no predicate bit and is written whatever the mask
  // holds.
  Run(Stream()
          .Packet3(0x60, {0})
          .Packet3(0x2D, {0x11, 2}, true)  // high mask bits still set
          .Packet3(0x61, {0})
          .Packet3(0x2D, {0x12, 3}, true)
          .Packet3(0x2D, {0x13, 4}));
  EXPECT_EQ(Reg(0x4011), 2u);
  EXPECT_EQ(Reg(0x4012), 0u);
  EXPECT_EQ(Reg(0x4013), 4u);
  EXPECT_EQ(TheCommandProcessor().bin_mask, 0u);
  // Here the mask has a bit again and the select is cleared in both halves, so it is the other
  // operand that stops the packet.
  Run(Stream().Packet3(0x60, {1}).Packet3(0x62, {0}).Packet3(0x63, {0}).Packet3(0x2D, {0x14, 5}, true));
  EXPECT_EQ(Reg(0x4014), 0u);  // select AND mask is 0
}

TEST_F(Pm4, WaitThatPassesAtOnceIsNotCounted) {
  testkit::LogCapture log;
  // Register 0x0F00 is seeded with 0x08100748, so the comparison for equality holds at the first
  // look.
  Run(Stream().Packet3(0x3C, {7, 0x500, 0, 0, 0}).Packet3(0x3C, {3, 0x0F00, 0x08100748, 0xFFFFFFFF, 0}));
  Run(Stream().Registers(0x100, {1}));
  EXPECT_EQ(Reg(0x100), 1u);
  EXPECT_EQ(log.Count("still waiting"), 0u);
}

TEST_F(Pm4, LongWaitSaysWhereItStandsAndEndsWhenTheValueComes) {
  testkit::LogCapture log;
  Put(data_, {0});
  // The wait blocks the thread that executes the stream, so it runs on its own thread while this
  // one watches the log and then supplies the value.
  std::thread gpu([&] {
    alignas(64) PPCContext c{};
    Stream s;
    // Bit 4 makes the wait poll memory, and compare 3 asks for equality. The register write behind
    // it shows whether the wait has ended.
    s.Packet3(0x3C, {0x10 | 3, data_.physical | 2, 0x5, 0xFF, 0}).Registers(0x100, {0x77});
    Put(buffer_, s.words());
    ExecutePm4Buffer(c, buffer_.guest, 0, s.size(), 0, 0);
  });
  bool seen = false;
  // Gives the message up to 400 × 50 ms = 20 seconds to appear.
  for (int i = 0; i < 400 && !seen; ++i) {
    Sleep(50);
    seen = log.Count("gpu: still waiting for memory") > 0;
  }
  EXPECT_EQ(Reg(0x100), 0u);
  // 0x105 & 0xFF is 5, so the mask has to be applied for the wait to end. The value is stored even
  // if no message was seen; otherwise join would never return.
  StoreBE32(GuestToHost(data_.guest), 0x105);
  gpu.join();
  EXPECT_TRUE(seen);
  char line[160];
  snprintf(line, sizeof line,
           "gpu: still waiting for memory %08X & 000000FF to compare 3 with 00000005 (now 00000000)",
           data_.physical | 2);
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
  EXPECT_EQ(Reg(0x100), 0x77u);
}

}  // namespace

namespace {
using namespace pm4test;

class Pm4Log : public Pm4 {
 protected:
  void TearDown() override {
    // The flag sits in the command processor that the tests share, so it is turned off again here.
    TheCommandProcessor().pm4_log = false;
    Pm4::TearDown();
  }
};

TEST_F(Pm4Log, LogsThePacketsAndDrawsOfFrame300) {
  TheCommandProcessor().pm4_log = true;
  WriteGpuRegister(0x2000, 0x1280);
  WriteGpuRegister(0x2104, 0xF);
  testkit::LogCapture log;
  const Stream s = Stream()
                       .Packet3(0x2D, {0x10, 1})
                       .Packet3(0x55, {0x500, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                       .Packet3(0x36, {(3u << 16) | (2 << 6) | 4});
  // The same stream runs at frame 299 and at 300, and only the second run may log packets.
  TheCommandProcessor().frame_counter = 299;
  Run(s);
  EXPECT_EQ(log.Count("pm4 "), 0u);
  TheCommandProcessor().frame_counter = 300;
  Run(s);
  EXPECT_EQ(log.Count("pm4 2D"), 0u);  // constant packets are left out
  // The packet has ten body words and the line shows the first eight.
  EXPECT_EQ(log.Count("pm4 55 n10: 00000500 00000001 00000002 00000003 00000004 00000005 00000006 "
                      "00000007\n"),
            1u)
      << log.Text();
  // (3 << 16) | (2 << 6) | 4 is 0x00030084.
  EXPECT_EQ(log.Count("pm4 36 n1: 00030084\n"), 1u);
  // The surface value comes from register 0x2000 and the mask from 0x2104, both set at the top of
  // the test.
  EXPECT_EQ(log.Count("draw prim 4 n 3 src 2 | surf 00001280 col 00000000 "), 1u);
  EXPECT_EQ(log.Count(" mask 0000000F\n"), 1u);
}

TEST(WaitStats, ReportWaitsLongerThan5MsOncePerSecond) {
  testkit::LogCapture log;
  const int64_t now = NowNs();
  // The first field is the start of the wait, here 1.5 seconds back. The same wait is passed
  // twice, and only the last field decides whether it is counted.
  RegisterWaitStats({now - 1500000000, 0x1234, 7, false});  // not counted: nothing
  EXPECT_EQ(log.Count("gpu: waited"), 0u);
  RegisterWaitStats({now - 1500000000, 0x1234, 7, true});
  EXPECT_EQ(log.Count("gpu: waited 1 times, "), 1u) << log.Text();
  EXPECT_EQ(log.Count(" ms, on 00001234 (reference 00000007 last)"), 1u);
  // Within the second after a report: counted, not yet reported.
  RegisterWaitStats({NowNs() - 20000000, 0x1234, 8, true});
  EXPECT_EQ(log.Count("gpu: waited"), 1u);
}

}  // namespace
