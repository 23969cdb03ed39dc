// The XMA decoder's hardware context: 64 bytes at a 256-byte aligned guest
// address, sixteen big-endian words of bit fields that the game and the
// host both read and write. The host uses W0-W9; W10-W15 stay as written.
#pragma once
#include <cstdint>

namespace xma {

constexpr uint32_t kHardwareContextBytes = 64;
constexpr uint32_t kPacketBytes = 2048;
constexpr uint32_t kPacketBits = kPacketBytes * 8;  // 16384: read offsets count bits

// One bit field: its word, lowest bit and width.
struct Field {
  uint8_t word, shift, width;
};

constexpr Field kInput0Packets{0, 0, 12};
constexpr Field kLoopCount{0, 12, 8};
constexpr Field kInput0Valid{0, 20, 1};
constexpr Field kInput1Valid{0, 21, 1};
constexpr Field kOutputBlocks{0, 22, 5};
constexpr Field kOutputWriteOffset{0, 27, 5};
constexpr Field kInput1Packets{1, 0, 12};
constexpr Field kSubframes{1, 20, 4};
constexpr Field kRateCode{1, 27, 2};
constexpr Field kStereo{1, 29, 1};
constexpr Field kOutputValid{1, 31, 1};
constexpr Field kInputReadOffset{2, 0, 26};
constexpr Field kLoopStart{3, 0, 26};
constexpr Field kLoopEnd{4, 0, 26};
constexpr Field kCurrentInput{4, 31, 1};
constexpr Field kInput0Address{5, 0, 32};
constexpr Field kInput1Address{6, 0, 32};
constexpr Field kOutputAddress{7, 0, 32};
constexpr Field kWorkAddress{8, 0, 32};
constexpr Field kOutputReadOffset{9, 0, 5};

// A view of one record in guest memory (host pointer to its 64 bytes).
class HardwareContext {
 public:
  explicit HardwareContext(uint8_t* record) : record_(record) {}
  uint32_t Word(int n) const;
  void SetWord(int n, uint32_t value);
  uint32_t Get(Field f) const;
  // Writes the field's bits and leaves every other bit of the word.
  void Set(Field f, uint32_t value);
  void Clear();  // all 64 bytes to zero

 private:
  uint8_t* record_;
};

// The physical address the record stores for a guest address: the low 29
// bits, plus 0x1000 in the 0xE0000000 window (its pages sit 4 KB higher).
uint32_t PhysicalAddressOf(uint32_t guest_address);

// 24000, 32000, 44100 or 48000 for rate codes 0-3.
uint32_t SampleRateOfCode(uint32_t code);

// The record's own wake test: output valid, output read offset equal to
// the write offset, and an input buffer valid.
bool HasWorkForDecoder(const HardwareContext& record);

}  // namespace xma
