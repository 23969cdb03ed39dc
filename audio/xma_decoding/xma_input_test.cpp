// Which packet comes next: reading through a buffer, handing it back to
// the game, packet skips (255, carried into the next buffer), the looping
// line once per context and input that isn't guest memory.
#include <gtest/gtest.h>

#include "audio/xma_decoding/test_support/xma_fixture.h"
#include "audio/xma_decoding/xma_input.h"
#include "tests/support/log_capture.h"

namespace {
using namespace xma;
using testkit::XmaFixture;

std::vector<uint8_t> PacketWithSkip(uint8_t skip) {
  return testkit::MakeXma2Packet(testkit::FixtureStream(1), 4, skip);
}

// Finds and takes the next packet; -1 when there is none.
int Take(XmaFixture& f) {
  const auto packet = FindNextXmaPacket(f.Record(), f.Context());
  if (!packet) return -1;
  ConsumeXmaPacket(f.Record(), f.Context(), *packet);
  return static_cast<int>(packet->index);
}

TEST(XmaInput, ReadsThroughABufferAndGivesItBack) {
  XmaFixture f(1, 3, 31);
  f.SetInput(0, testkit::RepeatPacket(PacketWithSkip(0), 3));
  for (uint32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(Take(f), static_cast<int>(p));
    EXPECT_EQ(f.Record().Get(kInputReadOffset), 16384 * (p + 1));
    EXPECT_EQ(f.Record().Get(kInput0Valid), 1u);
    EXPECT_EQ(f.Record().Get(kCurrentInput), 0u);
  }
  f.Record().SetWord(2, f.Record().Word(2) | 0xFC000000);  // bits 26-31 stay the game's
  EXPECT_EQ(Take(f), -1);
  EXPECT_EQ(f.Record().Get(kInput0Valid), 0u);
  EXPECT_EQ(f.Record().Get(kCurrentInput), 1u);
  EXPECT_EQ(f.Record().Word(2), 0xFC000000u);  // read offset 0
}

TEST(XmaInput, SkipCountsMoveTheIndexAndCarryIntoTheNextBuffer) {
  struct Case {
    uint8_t skip;
    uint32_t next_index;  // in buffer 0 of 8 packets, after packet 0
  };
  for (const Case& c : {Case{0, 1}, Case{255, 1}, Case{2, 3}, Case{6, 7}}) {
    XmaFixture f(1, 3, 31);
    testkit::Packets packets = testkit::RepeatPacket(PacketWithSkip(0), 8);
    packets[0] = PacketWithSkip(c.skip);
    f.SetInput(0, packets);
    EXPECT_EQ(Take(f), 0);
    EXPECT_EQ(f.Context().packet_index, c.next_index) << int{c.skip};
    EXPECT_EQ(f.Record().Get(kInputReadOffset), 16384 * c.next_index) << int{c.skip};
    EXPECT_EQ(Take(f), static_cast<int>(c.next_index)) << int{c.skip};
  }
  // Packet 1 of 3 skips 5: the read offset stops at the buffer's end, the
  // 4 packets past it are skipped at the start of buffer 1.
  XmaFixture f(1, 3, 31);
  f.SetInput(0, {PacketWithSkip(0), PacketWithSkip(5), PacketWithSkip(0)});
  f.SetInput(1, testkit::RepeatPacket(PacketWithSkip(0), 8));
  EXPECT_EQ(Take(f), 0);
  EXPECT_EQ(Take(f), 1);
  EXPECT_EQ(f.Record().Get(kInputReadOffset), 3u * 16384);
  EXPECT_EQ(Take(f), 4);
  EXPECT_EQ(f.Record().Get(kCurrentInput), 1u);
  EXPECT_EQ(f.Record().Get(kInput0Valid), 0u);
  EXPECT_EQ(f.Context().packets_to_skip, 0u);
}

// A skip larger than the whole next buffer keeps what is left of it for the
// buffer after that.
TEST(XmaInput, SkipLongerThanABufferKeepsItsRest) {
  XmaFixture f(1, 3, 31);
  f.SetInput(0, {PacketWithSkip(9)});
  f.SetInput(1, testkit::RepeatPacket(PacketWithSkip(0), 4));
  EXPECT_EQ(Take(f), 0);  // index 10 of 1: 9 to skip into buffer 1
  EXPECT_EQ(Take(f), -1);  // buffer 1 (4 packets) skipped whole
  EXPECT_EQ(f.Context().packets_to_skip, 5u);
  f.SetInput(0, testkit::RepeatPacket(PacketWithSkip(0), 8));
  EXPECT_EQ(Take(f), 5);
}

TEST(XmaInput, HardwareLoopingIsLoggedOncePerContext) {
  testkit::LogCapture log;
  XmaFixture f(1, 3, 31);
  f.Record().Set(kLoopCount, 2);
  f.Record().Set(kLoopStart, 0x20);
  f.Record().Set(kLoopEnd, 0x4000);
  for (int round = 0; round < 3; ++round) {
    f.SetInput(round % 2, {PacketWithSkip(0)});
    EXPECT_EQ(Take(f), 0);
    EXPECT_EQ(Take(f), -1);
  }
  const std::string line = "xma: context " + std::to_string(f.Context().id) +
                           " uses hardware looping (count 2, 20-4000 bits); not looped";
  EXPECT_EQ(log.Count(line), 1u) << log.Text();
}

// A buffer whose packets aren't committed guest memory ends there; nothing
// of it is read, and the line comes once.
TEST(XmaInput, PacketsOutsideGuestMemoryEndTheirBuffer) {
  testkit::LogCapture log;
  XmaFixture f(1, 3, 31);
  for (int round = 0; round < 2; ++round) {
    f.Record().Set(kInput0Address, 0x1F000000);  // no physical page, and 0xBF000000 isn't committed
    f.Record().Set(kInput0Packets, 3);
    f.Record().Set(kInput0Valid, 1);
    EXPECT_EQ(Take(f), -1);
    EXPECT_EQ(f.Record().Get(kInput0Valid), 0u);
  }
  EXPECT_EQ(log.Count("input packet at BF000000 is not guest memory; its buffer ends there"), 1u)
      << log.Text();
  // The next buffer is read as usual.
  f.SetInput(1, {PacketWithSkip(0)});
  EXPECT_EQ(Take(f), 0);
}

}  // namespace
