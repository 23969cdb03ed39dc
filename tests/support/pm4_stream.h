// Hand-built PM4 command streams in physical memory, for tests and
// benchmarks of the command processor.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pm4test {

inline uint32_t Type0(uint32_t first, uint32_t count, bool one_register = false) {
  return ((count - 1) << 16) | (one_register ? 0x8000u : 0u) | first;
}
inline uint32_t Type1(uint32_t a, uint32_t b) { return 0x40000000u | (b << 11) | a; }
constexpr uint32_t kType2 = 0x80000000u;
inline uint32_t Type3(uint32_t opcode, uint32_t count, bool predicate = false) {
  return 0xC0000000u | ((count - 1) << 16) | (opcode << 8) | (predicate ? 1u : 0u);
}

class Stream {
 public:
  Stream& Add(std::initializer_list<uint32_t> words) {
    words_.insert(words_.end(), words);
    return *this;
  }
  Stream& Packet3(uint32_t opcode, std::initializer_list<uint32_t> body, bool predicate = false) {
    words_.push_back(Type3(opcode, static_cast<uint32_t>(body.size()), predicate));
    return Add(body);
  }
  Stream& Registers(uint32_t first, std::initializer_list<uint32_t> values, bool one = false) {
    words_.push_back(Type0(first, static_cast<uint32_t>(values.size()), one));
    return Add(values);
  }
  const std::vector<uint32_t>& words() const { return words_; }
  uint32_t size() const { return static_cast<uint32_t>(words_.size()); }

 private:
  std::vector<uint32_t> words_;
};

// A block of physical memory (4 KB pages) that the test owns.
struct PhysicalBlock {
  uint32_t guest = 0;
  uint32_t physical = 0;
  uint32_t size = 0;
};
PhysicalBlock AllocPhysical(uint32_t size);
void FreePhysical(const PhysicalBlock& block);
// Writes the words big-endian at the block's start (+ word offset).
void Put(const PhysicalBlock& block, const std::vector<uint32_t>& words, uint32_t word_offset = 0);

// Guest memory reserved, the register file cleared and seeded, the command
// processor and the renderer record fresh.
void FreshGpuState();

}  // namespace pm4test
