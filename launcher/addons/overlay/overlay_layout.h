// The layout of an archive overlay (".add" file), worked out completely
// before a byte is written. An overlay extends a base archive of B bytes:
//   0  "VOSKADD1"
//   8  u64 B, the base file's size (the overlay is used only at that size)
//   16 u64 A, B rounded up to 2048: where the overlay area begins in the
//      extended archive (B..A reads as zeros)
//   24 the extended archive's 64-byte header
//   88 the overlay area: each new payload at a multiple of 2048, then the
//      extended table at a multiple of 2048, zeros to a multiple of 2048.
// The extended table keeps the base entries in their order (a new entry
// with a base key replaces the last base entry of that key in place, others
// are appended), the base tags and then the new ones, and the base widths,
// shift and name field length. Format code: no file access.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/archive/archive_builder.h"

namespace addons {

constexpr char kOverlayMagic[] = "VOSKADD1";
constexpr uint64_t kOverlayHeadSize = 88;
constexpr uint64_t kOverlayAlign = 2048;

struct OverlayLayout {
  uint64_t base_size = 0;     // B
  uint64_t aligned_base = 0;  // A
  std::vector<uint64_t> payload_positions;  // per new entry, in the overlay area
  uint64_t table_position = 0;              // in the overlay area
  std::string table;
  uint64_t area_length = 0;  // the overlay area, a multiple of 2048
  std::string head;          // the 88 bytes at the start of the file
  std::map<std::string, uint64_t> offsets;  // key -> payload offset in the extended archive
};

// The layout for `entries` (payloads as stored; their lengths are taken as
// the stored sizes) over `base`, a parsed archive of `base_size` bytes.
// Fails "an archive can't hold the additions" when the base's widths can't
// hold what the extended table needs: a shift above 11, an offset width too
// narrow for the extended length, a size width too narrow for a new entry,
// or a tag-index width too narrow for the grown tag list.
OverlayLayout PlanOverlay(const Archive& base, uint64_t base_size,
                          const std::vector<NewEntry>& entries);

}  // namespace addons
