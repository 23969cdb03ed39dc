// The DXBC container: "DXBC", the 16-byte checksum, version 1, the total
// size, the chunk count and the chunk offsets, then the chunks (four-letter
// code, u32 size, data padded to 4 bytes). Little-endian throughout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/dxbc/dxbc_program.h"

namespace dxbc {

constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

struct Chunk {
  uint32_t fourcc = 0;
  std::vector<uint8_t> data;
};

// The sealed container (checksum filled in).
std::vector<uint8_t> WriteContainer(const std::vector<Chunk>& chunks);

struct ChunkView {
  uint32_t fourcc = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

enum class ContainerError { None, TooShort, BadMagic, BadSize, BadChunk, BadChecksum };

// Reads the chunk table of a container: every offset and size must lie
// inside the bytes and the checksum must match.
ContainerError ReadContainer(const uint8_t* bytes, size_t size, std::vector<ChunkView>* chunks);

// One element of an input or output signature (ISGN, OSGN).
struct SignatureElement {
  std::string name;  // semantic name, e.g. "POSITION", "SV_Position", "SV_Target"
  uint32_t index = 0;
  SystemValue system_value = SystemValue::Undefined;
  uint32_t component_type = 3;  // 1 uint, 2 sint, 3 float
  uint32_t reg = 0;
  uint8_t mask = kXYZW;
  uint8_t used = kXYZW;  // inputs: components read; outputs: components never written
};
constexpr uint32_t kComponentUint = 1, kComponentSint = 2, kComponentFloat = 3;

std::vector<uint8_t> WriteSignature(const std::vector<SignatureElement>& elements);

// A whole shader: ISGN, OSGN and SHEX in one sealed container.
std::vector<uint8_t> WriteShader(const std::vector<SignatureElement>& inputs,
                                 const std::vector<SignatureElement>& outputs, const Program& program);

}  // namespace dxbc
