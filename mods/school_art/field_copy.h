// Whether the plain field of plainfield.xpr fits a stadium's field texture,
// and which bytes go where. Pure: the caller reads the words from guest
// memory. A texture's fetch constant is six words; the second holds the base
// texel address and the sixth the mip texel address in their bits 12-31
// (physical addresses), their low 12 bits layout fields. In the file the
// sixth word's address bits hold the size of the base level instead.
#pragma once
#include <cstdint>
#include <optional>

namespace mods {

constexpr uint32_t kXprFetchOffset = 72;        // the file's fetch constant
constexpr uint32_t kTextureFetchOffset = 28;    // the texture header's
constexpr uint32_t kPlainFieldMinimumBytes = 96;

struct FetchConstant {
  uint32_t word[6] = {};
};

struct FieldCopy {
  uint32_t base_from = 0, base_bytes = 0;  // offsets in the file
  uint32_t mip_from = 0, mip_bytes = 0;
  uint32_t base_to = 0, mip_to = 0;        // physical addresses
};

// header_length: the file's +4 word (texels begin at 12 + it). nullopt when
// format, size or layout differ, an address is 0, or the file is too short
// for the base level.
std::optional<FieldCopy> PlanFieldCopy(const FetchConstant& file, uint32_t header_length,
                                       uint32_t file_length, const FetchConstant& texture);

}  // namespace mods
