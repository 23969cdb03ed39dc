/*
 * Decodes resolve destinations, tracks how often a target is resolved, finds an earlier target
 * that contains a new resolve, and decides on the copy back to guest memory. NoteResolve has to
 * run before ResolveWriteBackWanted, whose limits count the current resolve too.
 */
#include "gpu/edram/resolve_target_stats.h"

uint32_t ResolveBytesPerTexel(uint32_t f) {
  switch (f) {
    case 2:
      return 1;
    case 3:
    case 4:
    case 5:
    case 10:
    case 15:
    case 24:
    case 30:
      return 2;
    case 26:
    case 32:
    case 34:
    case 37:
      return 8;
    case 38:
      return 16;
    default:
      return 4;
  }
}

uint32_t ResolveDestWidth(uint32_t pitch) {
  const uint32_t w = pitch & 0x3FFF;
  return w ? w : 1;
}
uint32_t ResolveDestHeight(uint32_t pitch) {
  const uint32_t h = (pitch >> 16) & 0x3FFF;
  return h ? h : 1;
}

void NoteResolve(ResolveTargetStats& s, uint32_t frame) {
  if (s.last_frame != frame) {
    s.consecutive_frames = (s.last_frame + 1 == frame) ? s.consecutive_frames + 1 : 1;
    // A gap of 15 frames still continues the window; 16 starts a new one.
    if (uint64_t{s.last_frame} + 15 < frame) {
      if (s.hot_since == 0) {
        s.uses = 1;
      } else {
        // A target hot within the last 3600 frames resumes at 61 uses and is marked hot again.
        // Otherwise it starts over at 1 and keeps its old mark.
        s.uses = (uint64_t{s.hot_since} + 3600 < frame) ? 1 : 61;
        if (s.uses >= 61) s.hot_since = frame;
      }
    } else {
      ++s.uses;
      if (s.uses >= 61) s.hot_since = frame;
    }
  }
  s.last_frame = frame;
  s.last_check_frame = frame;
  ++s.resolve_count;
}

bool FindSubTarget(const std::vector<ResolveTargetSpan>& candidates, uint32_t address,
                   uint32_t width, HostFormat host_format, uint32_t bytes_per_texel,
                   uint32_t frame, uint32_t rect_right, uint32_t rect_bottom,
                   SubTargetMatch& match) {
  const uint32_t tile_bytes = 1024 * bytes_per_texel;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const ResolveTargetSpan& c = candidates[i];
    if (!(c.address < address) || c.width != width || c.host_format != host_format ||
        c.last_frame != frame)
      continue;
    const uint32_t difference = address - c.address;
    if (difference >= c.byte_size || difference % tile_bytes != 0) continue;
    const uint32_t padded_width = (c.width + 31) & ~31u;
    const uint32_t padded_height = (c.height + 31) & ~31u;
    const uint32_t tiles_per_row = padded_width / 32;
    // Tiles run row by row: with 8 tiles a row, index 10 is column 2 of row 1, at texel (64, 32).
    const uint32_t index = difference / tile_bytes;
    const uint32_t x = (index % tiles_per_row) * 32;
    const uint32_t y = (index / tiles_per_row) * 32;
    // The fit is tested against the padded size, since memory is laid out in whole tiles.
    if (uint64_t{x} + rect_right > padded_width || uint64_t{y} + rect_bottom > padded_height)
      continue;
    match = {i, x, y};
    return true;
  }
  return false;
}

bool ResolveWriteBackWanted(const WriteBackInputs& in) {
  // The run includes this resolve, so copying stops at the fourth frame in a row.
  if (in.consecutive_frames >= 4) return false;
  if (in.updated_recent_alias && in.uses > 60) return false;
  if (in.dest_format != 6 || in.host_format != HostFormat::R8G8B8A8_UNORM) return false;
  if (in.dest_pitch == (1280u | 720u << 16)) return false;
  return in.maps_contiguously;
}
