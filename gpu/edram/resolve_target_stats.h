// The arithmetic of resolves into guest memory: destination texel sizes,
// where a resolve lands inside an earlier target of the frame, how often a
// target is resolved, and whether a resolve is copied back to guest memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpu/host_format.h"

// Bytes per texel of a resolve destination format (every unknown one: 4).
uint32_t ResolveBytesPerTexel(uint32_t dest_format);

// Width and height of RB_COPY_DEST_PITCH (bits 0-13, 16-29; 0 counts as 1).
uint32_t ResolveDestWidth(uint32_t dest_pitch);
uint32_t ResolveDestHeight(uint32_t dest_pitch);

// Usage statistics kept with each resolve target.
struct ResolveTargetStats {
  uint32_t last_frame = 0;
  uint32_t last_check_frame = 0;
  uint32_t resolve_count = 0;
  uint32_t consecutive_frames = 0;
  uint32_t uses = 0;
  uint32_t hot_since = 0;  // 0 = never
};

// A resolve into the target in `frame`: run of consecutive frames, uses in
// windows with gaps of at most 15 frames, hot-since at 61 uses, counts.
void NoteResolve(ResolveTargetStats& stats, uint32_t frame);

// An existing target as the sub-target search sees it.
struct ResolveTargetSpan {
  uint32_t address = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  HostFormat host_format = HostFormat::Unknown;
  uint32_t last_frame = 0;
  uint32_t byte_size = 0;
};

struct SubTargetMatch {
  size_t index = 0;  // into the candidate list
  uint32_t x = 0;    // offset of the resolve in that target
  uint32_t y = 0;
};

// The first candidate below `address` with the same width and host format,
// resolved in `frame`, containing the address at a whole number of tiles
// (1024 x bytes per texel) from its start, in which a rectangle of
// rect_right x rect_bottom still fits at the tile's position.
bool FindSubTarget(const std::vector<ResolveTargetSpan>& candidates, uint32_t address,
                   uint32_t width, HostFormat host_format, uint32_t bytes_per_texel,
                   uint32_t frame, uint32_t rect_right, uint32_t rect_bottom,
                   SubTargetMatch& match);

struct WriteBackInputs {
  uint32_t consecutive_frames = 0;  // after NoteResolve
  uint32_t uses = 0;
  bool updated_recent_alias = false;  // an aliased texture used within 30 frames was updated
  uint32_t dest_format = 0;
  HostFormat host_format = HostFormat::Unknown;
  uint32_t dest_pitch = 0;  // RB_COPY_DEST_PITCH as written
  bool maps_contiguously = false;
};

// Whether the resolve is copied back to guest memory.
bool ResolveWriteBackWanted(const WriteBackInputs& in);

// Texels per readback row: the width rounded up to 64.
inline uint32_t ReadbackRowLength(uint32_t width) { return (width + 63) & ~63u; }
