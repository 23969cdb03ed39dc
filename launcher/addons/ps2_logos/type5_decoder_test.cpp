// Code tables and the type-5 decoder, against streams of the test encoder.
#include "launcher/addons/ps2_logos/type5_decoder.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/ps2_logos/huffman_table.h"
#include "tests/support/type5_encoder.h"

using testkit::FailureText;
using testkit::Type5Damage;
using testkit::Type5Options;
using testkit::Type5Stream;

namespace {

std::string Varied(size_t n, uint32_t seed) {
  std::string out;
  uint32_t x = seed;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    if ((x >> 28) < 6) {
      out.push_back(char(x >> 16));
    } else if (!out.empty()) {
      const size_t back = 1 + (x >> 8) % std::min<size_t>(out.size(), 40000);
      const size_t len = 3 + (x >> 4) % 300;
      for (size_t i = 0; i < len && out.size() < n; ++i) out.push_back(out[out.size() - back]);
    }
  }
  return out;
}

TEST(HuffmanTable, CanonicalCodesFillTheirEntries) {
  // Lengths 2, 1, 3, 3: codes 10, 0, 110, 111.
  const addons::HuffmanTable table = addons::BuildHuffmanTable({2, 1, 3, 3});
  ASSERT_EQ(table.width, 3);
  ASSERT_EQ(table.entries.size(), 8u);
  const uint16_t symbols[8] = {1, 1, 1, 1, 0, 0, 2, 3};
  const uint8_t lengths[8] = {1, 1, 1, 1, 2, 2, 3, 3};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(table.entries[i].symbol, symbols[i]) << i;
    EXPECT_EQ(table.entries[i].length, lengths[i]) << i;
  }
}

TEST(HuffmanTable, EmptyIncompleteAndOverFullSets) {
  const addons::HuffmanTable empty = addons::BuildHuffmanTable(std::vector<uint8_t>(285, 0));
  EXPECT_EQ(empty.width, 1);
  ASSERT_EQ(empty.entries.size(), 2u);
  EXPECT_EQ(empty.entries[0].length, 0);
  EXPECT_EQ(empty.entries[1].length, 0);

  // One code of length 2 leaves three quarters of the table without codes.
  const addons::HuffmanTable one = addons::BuildHuffmanTable({0, 2});
  EXPECT_EQ(one.width, 2);
  EXPECT_EQ(one.entries[0].symbol, 1);
  EXPECT_EQ(one.entries[0].length, 2);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(one.entries[i].length, 0);

  // Three codes of length 1: the third falls past the end and is left out;
  // then a length-2 code of the next level lands past the end as well.
  const addons::HuffmanTable full = addons::BuildHuffmanTable({1, 1, 1, 2});
  EXPECT_EQ(full.width, 2);
  EXPECT_EQ(full.entries[0].symbol, 0);
  EXPECT_EQ(full.entries[1].symbol, 0);
  EXPECT_EQ(full.entries[2].symbol, 1);
  EXPECT_EQ(full.entries[3].symbol, 1);

  // Four codes of length 2 and one of length 1: 0 covers 00 and 01, then
  // the length-2 codes start at (0 + 1) x 2 = 10: 10, 11 and two past the end.
  const addons::HuffmanTable over = addons::BuildHuffmanTable({2, 2, 2, 2, 1});
  EXPECT_EQ(over.entries[0].symbol, 4);
  EXPECT_EQ(over.entries[1].symbol, 4);
  EXPECT_EQ(over.entries[2].symbol, 0);
  EXPECT_EQ(over.entries[3].symbol, 1);

  EXPECT_EQ(addons::BuildHuffmanTable(std::vector<uint8_t>(30, 15)).entries.size(), 32768u);
  EXPECT_EQ(FailureText([] { addons::BuildHuffmanTable({16}); }), "it is damaged");
}

TEST(Type5Decoder, RoundTripsOfEncodedStreams) {
  struct Case {
    size_t size;
    size_t block_size;
    bool matches;
    bool stop_bit;
  };
  const Case cases[] = {{0, 16384, true, false},     {1, 16384, true, false},
                        {5000, 16384, false, false}, {70000, 16384, true, false},
                        {70000, 1000, true, true},   {200000, 65536, true, true}};
  for (const Case& c : cases) {
    const std::string data = Varied(c.size, uint32_t(c.size + c.block_size));
    Type5Options options;
    options.block_size = c.block_size;
    options.matches = c.matches;
    options.stop_bit = c.stop_bit;
    const std::string stream = Type5Stream(data, options);
    EXPECT_EQ(addons::DecodeType5(stream, data.size()), data) << c.size << " " << c.block_size;
  }
  // Runs of one byte are overlapping copies of distance 1.
  const std::string run(5000, 'r');
  EXPECT_EQ(addons::DecodeType5(Type5Stream(run), run.size()), run);
  EXPECT_LT(Type5Stream(run).size(), 200u);
}

TEST(Type5Decoder, StopBitsLengthsAndSizes) {
  // A first bit of 1 stops at once.
  EXPECT_EQ(addons::DecodeType5(Type5Stream("abc", {.damage = Type5Damage::kFirstBitOne}), 3), "");
  // Symbol 284 copies exactly 227 bytes and reads no extra bits.
  EXPECT_EQ(addons::DecodeType5(testkit::Type5RunStream(284, 0, 0), 228), std::string(228, 'A'));
  // Symbol 265 (11 plus one extra bit) and 283 (195 plus five).
  EXPECT_EQ(addons::DecodeType5(testkit::Type5RunStream(265, 1, 1), 13), std::string(13, 'A'));
  EXPECT_EQ(addons::DecodeType5(testkit::Type5RunStream(283, 5, 31), 227), std::string(227, 'A'));
  // The last block is finished even past the unpacked size; no second
  // block is read once the size is reached.
  const std::string data = Varied(3000, 7);
  EXPECT_EQ(addons::DecodeType5(Type5Stream(data, {.block_size = 2000}), 10), data.substr(0, 2000));
  EXPECT_EQ(addons::DecodeType5(Type5Stream(data), 0), "");
  // More output than the unpacked size plus 64 KiB is damage.
  const std::string long_block = Varied(70000, 3);
  EXPECT_EQ(FailureText([&] { addons::DecodeType5(Type5Stream(long_block, {.block_size = 70000}), 1000); }),
            "it is damaged");
  EXPECT_EQ(addons::DecodeType5(Type5Stream(long_block, {.block_size = 70000}), 70000 - 65536),
            long_block);
  // Sizes read from a file are capped before anything is decoded.
  EXPECT_EQ(FailureText([] { addons::DecodeType5("", addons::kMaxType5Size + 1); }), "it is damaged");
  EXPECT_EQ(addons::DecodeType5(Type5Stream("x", {.stop_bit = true}), addons::kMaxType5Size), "x");
}

TEST(Type5Decoder, DamagedStreams) {
  const std::string data = Varied(20000, 11);
  const Type5Damage cases[] = {Type5Damage::kAllLengthsZero, Type5Damage::kDistancePastStart,
                               Type5Damage::kSymbolWithoutCode, Type5Damage::kRunsOut};
  for (Type5Damage damage : cases) {
    EXPECT_EQ(FailureText([&] { addons::DecodeType5(Type5Stream(data, {.damage = damage}), data.size()); }),
              "it is damaged")
        << int(damage);
  }
  // A stream cut short never comes back whole.
  const std::string cut = Type5Stream(data, {.damage = Type5Damage::kCutShort});
  std::string result;
  const std::string text = FailureText([&] { result = addons::DecodeType5(cut, data.size()); });
  EXPECT_TRUE(text == "it is damaged" || result != data) << text;
  // An empty input reads as zeros: a block whose lengths are all zero.
  EXPECT_EQ(FailureText([] { addons::DecodeType5("", 1); }), "it is damaged");
}

}  // namespace
