// The renderer's draw and shader-load entry points record what they were
// given before they run the draw (gpu/draw) or select the shader; EndFrame
// records each frame end before it runs. Tests read the record.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/command/draw_packet.h"

struct RecordedShaderLoad {
  uint32_t type;
  std::vector<uint32_t> words;
};

struct RendererCallRecord {
  std::vector<DrawPacket> draws;            // the last 256 at most
  std::vector<RecordedShaderLoad> shaders;  // the last 64 at most
  std::vector<uint32_t> frame_ends;         // the last 256 at most
  uint64_t draw_count = 0, shader_count = 0, frame_end_count = 0;
};

void RecordFrameEnd(uint32_t front_buffer);

// A copy taken under the record's lock.
RendererCallRecord RecordedRendererCalls();
void ClearRecordedRendererCalls();
