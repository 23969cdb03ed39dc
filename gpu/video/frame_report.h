// The periodic report's statistics and its "host render: N fps ..." line.
#pragma once
#include <cstdint>
#include <string>

// Processor cycles spent in the parts of the frames since the last report,
// with the draw packets, the uploaded vertex bytes and the frames ended.
struct FrameStatistics {
  uint64_t draws = 0, indices = 0, vertex_upload = 0, textures = 0, texture_hashing = 0, texture_uploads = 0,
           constants = 0, recording = 0, resolves = 0, swap = 0, present_wait = 0;
  uint64_t draw_count = 0, vertex_bytes = 0;
  uint32_t frames = 0;
};

// The line for statistics gathered over `seconds` seconds in which the
// processor's cycle counter advanced by `cycles`: rates a second, and each
// cycle count as milliseconds spent a second.
std::string FrameRateLine(const FrameStatistics& s, double seconds, uint64_t cycles);
