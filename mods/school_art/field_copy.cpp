/*
 * Plans the copy of the plain field's texels by comparing two fetch constants, without touching
 * memory. The addresses may differ, but format, size and layout bits must agree.
 */
#include "mods/school_art/field_copy.h"

namespace mods {

namespace {
constexpr uint32_t kAddressBits = 0xFFFFF000u, kLayoutBits = 0xFFFu;
}

std::optional<FieldCopy> PlanFieldCopy(const FetchConstant& file, uint32_t header_length,
                                       uint32_t file_length, const FetchConstant& texture) {
  const uint32_t* x = file.word;
  const uint32_t* t = texture.word;
  if (x[0] != t[0] || x[2] != t[2] || x[3] != t[3] || x[4] != t[4]) return std::nullopt;
  if (((x[1] ^ t[1]) & kLayoutBits) != 0 || ((x[5] ^ t[5]) & kLayoutBits) != 0) return std::nullopt;
  const uint32_t b = x[5] & kAddressBits, v = t[5] & kAddressBits;
  if (b == 0 || v == 0) return std::nullopt;
  // 64-bit sums: the header length is the file's own word.
  const uint64_t first = uint64_t{header_length} + 12, mips = first + b;
  if (mips > file_length) return std::nullopt;
  FieldCopy c;
  c.base_from = static_cast<uint32_t>(first);
  c.base_bytes = b;
  c.mip_from = static_cast<uint32_t>(mips);
  // Zero when the file ends with its base level.
  c.mip_bytes = static_cast<uint32_t>(file_length - mips);
  c.base_to = t[1] & kAddressBits;
  c.mip_to = v;
  return c;
}

}  // namespace mods
