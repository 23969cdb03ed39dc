/*
 * Compresses a string into blocks of Huffman-coded literals and back-references. For each block,
 * Tokens searches for matches, Block counts the symbols, and Lengths and Codes turn the counts
 * into the codes that BitWriter emits after the code-length table. Type5Stream runs this over the
 * input, or builds a damaged stream by hand where the option asks for one. Type5RunStream skips
 * the search and writes one fixed block.
 */
#include "tests/support/type5_encoder.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <queue>
#include <vector>

namespace testkit {
namespace {

// Indexed by length symbol minus 257. The base is the shortest length of the symbol, and the extra
// bits are added to it: index 12 covers 19 to 22.
const unsigned kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,
                             27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227};
const unsigned kLenBits[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                             2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 0};
// Indexed by distance symbol; the last one reaches 24577 + 8191 = 32768, the limit Tokens keeps
// to.
const unsigned kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                              33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned kDistBits[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class BitWriter {
 public:
  // Writes the low n bits of value, highest first, filling bytes from the top. With n = 0 nothing
  // is written, which symbols without extra bits rely on.
  void Put(uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      acc_ = uint8_t((acc_ << 1) | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.push_back(char(acc_));
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // Pads the last byte with zero bits; a stream that ends on a byte boundary gets no padding.
  std::string Finish() {
    while (count_ != 0) Put(0, 1);
    return out_;
  }

 private:
  std::string out_;
  uint8_t acc_ = 0;
  unsigned count_ = 0;
};

struct Token {
  bool match = false;
  unsigned value = 0;  // literal byte or length
  unsigned distance = 0;
};

// Huffman code lengths for the used symbols, at most 15 (flat codes when
// the tree grows deeper); one used symbol gets length 1.
std::vector<uint8_t> Lengths(const std::vector<uint64_t>& freq) {
  // Counts of 1, 1, 2 give lengths 2, 2, 1: the two rare symbols are joined first. With no used
  // symbol, all lengths stay 0.
  std::vector<uint8_t> lengths(freq.size(), 0);
  using Node = std::pair<uint64_t, int>;
  // The smallest count is on top, and equal counts go by index, so the same input always gives the
  // same stream.
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
  // Joined nodes are numbered from freq.size() upwards. There are fewer of them than symbols, so
  // twice the size is enough; -1 marks a root.
  std::vector<int> parent(freq.size() * 2, -1);
  int next = int(freq.size());
  for (size_t s = 0; s < freq.size(); ++s) {
    if (freq[s] > 0) heap.push({freq[s], int(s)});
  }
  // A lone symbol is itself the root, and its depth 0 would mean that it has no code.
  if (heap.size() == 1) {
    lengths[heap.top().second] = 1;
    return lengths;
  }
  while (heap.size() > 1) {
    const Node a = heap.top();
    heap.pop();
    const Node b = heap.top();
    heap.pop();
    parent[a.second] = parent[b.second] = next;
    heap.push({a.first + b.first, next++});
  }
  unsigned longest = 0;
  for (size_t s = 0; s < freq.size(); ++s) {
    if (freq[s] == 0) continue;
    unsigned depth = 0;
    for (int at = int(s); parent[at] != -1; at = parent[at]) ++depth;
    lengths[s] = uint8_t(std::min(depth, 255u));
    longest = std::max(longest, depth);
  }
  // The block head stores a length in 4 bits, so 15 is the limit. The flat length is the smallest
  // that gives each used symbol its own code, at most 9 for 285 symbols.
  if (longest > 15) {
    size_t used = 0;
    for (uint64_t f : freq) used += f > 0;
    uint8_t flat = 1;
    while ((size_t(1) << flat) < used) ++flat;
    for (size_t s = 0; s < freq.size(); ++s) lengths[s] = freq[s] > 0 ? flat : 0;
  }
  return lengths;
}

// Canonical codes of the lengths.
std::vector<uint32_t> Codes(const std::vector<uint8_t>& lengths) {
  // Codes of one length are consecutive in symbol order, and shorter ones come first: lengths 2,
  // 2, 1 give 10, 11 and 0.
  uint32_t count[17] = {}, next[17] = {};
  for (uint8_t l : lengths) ++count[l];
  // Unused symbols must not count, or they would shift the first code of every length.
  count[0] = 0;
  uint32_t code = 0;
  for (int l = 1; l <= 16; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

// Finds the last base not above the length, which must be at least 3 or the scan leaves the table.
// Length 20 gives index 12 (base 19) and extra value 1.
unsigned LengthSymbol(unsigned length) {
  unsigned i = 27;
  while (kLenBase[i] > length) --i;
  return i;
}

// The distance must be at least 1. Distance 6 gives index 4 (base 5) and extra value 1.
unsigned DistanceSymbol(unsigned distance) {
  unsigned i = 29;
  while (kDistBase[i] > distance) --i;
  return i;
}

std::vector<Token> Tokens(const std::string& data, size_t begin, size_t end, const Type5Options& o) {
  std::vector<Token> tokens;
  // Earlier positions by the hash of their three bytes, in rising order. Different bytes may share
  // a hash, so the search compares from the first byte on.
  std::vector<std::vector<size_t>> heads(65536);
  auto hash = [&](size_t at) {
    return (uint8_t(data[at]) << 8 ^ uint8_t(data[at + 1]) << 4 ^ uint8_t(data[at + 2])) & 0xFFFF;
  };
  // Positions before the block are indexed too, so matches can reach back into earlier blocks.
  for (size_t p = 0; p + 2 < begin; ++p) heads[hash(p)].push_back(p);
  size_t at = begin;
  while (at < end) {
    unsigned best = 0, best_distance = 0;
    if (o.matches && at + 2 < data.size()) {
      const auto& chain = heads[hash(at)];
      int tries = 0;
      // Goes from the nearest position backwards. Only a longer match replaces the best, so ties
      // keep the shorter distance; the 64 tries bound the time on repetitive input.
      for (auto it = chain.rbegin(); it != chain.rend() && tries < 64; ++it, ++tries) {
        const size_t d = at - *it;
        // Positions further along the chain are even farther away, so the search can end here.
        if (d > o.window || d > 32768) break;
        unsigned n = 0;
        while (n < 258 && at + n < end && data[*it + n] == data[at + n]) ++n;
        if (n > best) {
          best = n;
          best_distance = unsigned(d);
        }
      }
    }
    // Lengths above 227 have no code: 283 reaches 226, 284 is 227 itself.
    best = std::min(best, 227u);
    // No length symbol stands for fewer than 3 bytes, so shorter matches become a single literal.
    if (best >= 3) {
      tokens.push_back({true, best, best_distance});
    } else {
      tokens.push_back({false, uint8_t(data[at]), 0});
      best = 1;
    }
    // Positions inside a match are indexed as well, so that later matches can start there.
    for (size_t p = at; p < at + best; ++p) {
      if (p + 2 < data.size()) heads[hash(p)].push_back(p);
    }
    at += best;
  }
  return tokens;
}

// A block's start: the 0 bit, then the 285 + 30 code lengths.
void BlockHead(BitWriter& bits, const std::vector<uint8_t>& literal, const std::vector<uint8_t>& distance) {
  bits.Put(0, 1);
  for (uint8_t l : literal) bits.Put(l, 4);
  for (uint8_t l : distance) bits.Put(l, 4);
}

// Lengths of `length` for the listed literal/length symbols, 0 for the rest.
std::vector<uint8_t> Only(std::initializer_list<unsigned> symbols, uint8_t length, size_t count = 285) {
  std::vector<uint8_t> lengths(count, 0);
  for (unsigned s : symbols) lengths[s] = length;
  return lengths;
}

void Block(BitWriter& bits, const std::vector<Token>& tokens) {
  std::vector<uint64_t> lit(285, 0), dist(30, 0);
  for (const Token& t : tokens) {
    if (t.match) {
      ++lit[257 + LengthSymbol(t.value)];
      ++dist[DistanceSymbol(t.distance)];
    } else {
      ++lit[t.value];
    }
  }
  // The end symbol is counted like the others; without this it would have no code to close the
  // block with.
  ++lit[256];
  // A block without matches leaves the distance lengths all 0, and no distance code is needed
  // then.
  const std::vector<uint8_t> lit_len = Lengths(lit), dist_len = Lengths(dist);
  const std::vector<uint32_t> lit_code = Codes(lit_len), dist_code = Codes(dist_len);
  BlockHead(bits, lit_len, dist_len);
  for (const Token& t : tokens) {
    if (!t.match) {
      bits.Put(lit_code[t.value], lit_len[t.value]);
      continue;
    }
    const unsigned ls = LengthSymbol(t.value);
    bits.Put(lit_code[257 + ls], lit_len[257 + ls]);
    bits.Put(t.value - kLenBase[ls], kLenBits[ls]);
    const unsigned ds = DistanceSymbol(t.distance);
    bits.Put(dist_code[ds], dist_len[ds]);
    bits.Put(t.distance - kDistBase[ds], kDistBits[ds]);
  }
  bits.Put(lit_code[256], lit_len[256]);
}

}  // namespace

std::string Type5Stream(const std::string& data, const Type5Options& o) {
  BitWriter bits;
  switch (o.damage) {
    // A whole, undamaged stream follows the 1 bit, so a reader that ignores the bit would still
    // find data.
    case Type5Damage::kFirstBitOne:
      bits.Put(1, 1);
      return bits.Finish() + Type5Stream(data, {});
    case Type5Damage::kAllLengthsZero:
      BlockHead(bits, Only({}, 0), Only({}, 0, 30));
      bits.Put(0xFFFF, 16);
      return bits.Finish();
    // The copy is the first token, so there is no output yet for even distance 1 to reach.
    case Type5Damage::kDistancePastStart:
      Block(bits, {Token{true, 5, 1}});
      return bits.Finish();
    case Type5Damage::kRunsOut: {
      // 'A' = 0 and end = 1, then 'A's until the input ends: the zeros read
      // past the end decode as more 'A's, never as the end.
      BlockHead(bits, Only({'A', 256}, 1), Only({}, 0, 30));
      bits.Put(0, 16);
      return bits.Finish();
    }
    case Type5Damage::kSymbolWithoutCode: {
      // Two codes of length 2 ('A' = 00, end = 01): the bits 11 have none.
      BlockHead(bits, Only({'A', 256}, 2), Only({}, 0, 30));
      bits.Put(3, 2);
      return bits.Finish();
    }
    default:
      break;
  }
  // block_size must not be 0, or the loop never advances. Empty input gives no block, and without
  // the stop bit an empty stream.
  for (size_t begin = 0; begin < data.size(); begin += o.block_size) {
    const size_t end = std::min(data.size(), begin + o.block_size);
    Block(bits, Tokens(data, begin, end, o));
  }
  if (o.stop_bit) bits.Put(1, 1);
  std::string out = bits.Finish();
  if (o.damage == Type5Damage::kCutShort) out.resize(out.size() / 2);
  return out;
}

// The length symbol must lie in 257 to 284 for the codes below to hold. Symbol 265 with one extra
// bit of value 1 copies 11 + 1 bytes, so 13 'A's come out.
std::string Type5RunStream(unsigned length_symbol, unsigned extra_bits, unsigned extra_value) {
  BitWriter bits;
  // Codes: 'A' = 00, end = 01, the length symbol = 10; distance 0 = 0.
  BlockHead(bits, Only({'A', 256, length_symbol}, 2), Only({0}, 1, 30));
  bits.Put(0, 2);  // 'A'
  bits.Put(2, 2);  // the length symbol
  bits.Put(extra_value, extra_bits);
  bits.Put(0, 1);  // distance 1
  bits.Put(1, 2);  // end of block
  return bits.Finish();
}

}  // namespace testkit
