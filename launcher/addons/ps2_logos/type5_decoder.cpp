/*
 * Unpacks a bit stream into one string that is also the history for copies, so a distance may
 * reach back into earlier blocks. A block opens with a 0 bit and 315 code lengths, from which two
 * tables are built; symbols follow until the end-of-block symbol. BitReader gives zeros past the
 * input's end without failing, so DecodeType5 tests how much was taken before each block and each
 * symbol. The wanted size ends decoding only between blocks; within a block a looser limit holds.
 */
#include "launcher/addons/ps2_logos/type5_decoder.h"

#include <vector>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/ps2_logos/huffman_table.h"

namespace addons {
namespace {

constexpr unsigned kLiteralSymbols = 285;
constexpr unsigned kDistanceSymbols = 30;
constexpr unsigned kEndOfBlock = 256;
constexpr uint64_t kOvershoot = 65536;  // output allowed past the unpacked size

// Symbols 257..284 and the unreachable 285.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 228};
// Symbol 266 has base 13 and one extra bit, so it means 13 or 14. Symbol 284 is 227 with no extra
// bits, unlike deflate's, which makes 227 the longest copy.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 0, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
// Code 10 has base 33 and four extra bits: 33 to 48. The last code reaches 24577 + 8191 = 32768.
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

[[noreturn]] void Damaged() { Fail("it is damaged"); }

// Bits most significant first, refilled 32 at a time from big-endian words;
// bytes past the end read as zero. `taken` counts the bytes taken in.
class BitReader {
 public:
  explicit BitReader(std::string_view input) : input_(input) {}

  // n must be 1 to 32: one refill has to be enough, and a shift by 64 is undefined. Callers here
  // ask for 15 at most.
  uint32_t Peek(unsigned n) {
    if (count_ < n) Refill();
    return uint32_t(bits_ >> (64 - n));
  }
  void Skip(unsigned n) {
    bits_ <<= n;
    count_ -= n;
  }
  uint32_t Read(unsigned n) {
    // Many symbols have no extra bits, and Peek can't take 0.
    if (n == 0) return 0;
    const uint32_t value = Peek(n);
    Skip(n);
    return value;
  }
  uint64_t taken() const { return taken_; }

 private:
  void Refill() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      const uint64_t at = taken_ + uint64_t(i);
      word = (word << 8) | (at < input_.size() ? uint8_t(input_[size_t(at)]) : 0);
    }
    // The new word goes right below the count_ bits still held. The OR relies on the bits there
    // being zero, which Skip ensures by shifting zeros in.
    bits_ |= uint64_t(word) << (32 - count_);
    count_ += 32;
    // Grows past the input's end too, which is how the caller notices that the stream has run out.
    taken_ += 4;
  }

  std::string_view input_;
  // Unread bits, the next one at the top.
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  uint64_t taken_ = 0;
};

const HuffmanEntry& Lookup(BitReader& bits, const HuffmanTable& table) {
  // Peeks at the full table width but skips only the code's own length: in a table of width 2, a
  // one-bit code leaves the second bit for the next read.
  const HuffmanEntry& entry = table.entries[bits.Peek(unsigned(table.width))];
  if (entry.length == 0) Damaged();
  bits.Skip(entry.length);
  return entry;
}

HuffmanTable ReadLengths(BitReader& bits, unsigned symbols) {
  std::vector<uint8_t> lengths(symbols);
  // Four bits give 15 at most, so BuildHuffmanTable can't reject a length read here.
  for (uint8_t& length : lengths) length = uint8_t(bits.Read(4));
  return BuildHuffmanTable(lengths);
}

}  // namespace

std::string DecodeType5(std::string_view input, uint64_t unpacked_size) {
  // This bound also keeps the sum with kOvershoot below from wrapping.
  if (unpacked_size > kMaxType5Size) Damaged();
  // The stream is read as if eight zero bytes followed it; taking more than
  // eight bytes beyond those means the stream has run out.
  const uint64_t limit = uint64_t(input.size()) + 8 + 8;
  BitReader bits(input);
  std::string out;
  while (out.size() < unpacked_size) {
    if (bits.taken() > limit) Damaged();
    if (bits.Read(1) == 1) break;
    const HuffmanTable literals = ReadLengths(bits, kLiteralSymbols);
    const HuffmanTable distances = ReadLengths(bits, kDistanceSymbols);
    for (;;) {
      // Zeros past the end can still decode as valid codes, so the test is needed for each symbol.
      if (bits.taken() > limit) Damaged();
      // A symbol adds 227 bytes at most, so this bounds the output even if a block never ends.
      if (out.size() > unpacked_size + kOvershoot) Damaged();
      const unsigned symbol = Lookup(bits, literals).symbol;
      if (symbol < kEndOfBlock) {
        out.push_back(char(symbol));
        continue;
      }
      if (symbol == kEndOfBlock) break;
      if (symbol >= 286) Damaged();
      // The length's extra bits come before the distance code, so these reads must keep their
      // order.
      const unsigned length = kLengthBase[symbol - 257] + bits.Read(kLengthExtra[symbol - 257]);
      const unsigned code = Lookup(bits, distances).symbol;
      if (code >= kDistanceSymbols) Damaged();
      const uint64_t distance = kDistanceBase[code] + bits.Read(kDistanceExtra[code]);
      if (distance > out.size()) Damaged();
      // Byte by byte, because a distance shorter than the length repeats bytes this copy has just
      // written.
      for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - size_t(distance)]);
    }
  }
  return out;
}

}  // namespace addons
