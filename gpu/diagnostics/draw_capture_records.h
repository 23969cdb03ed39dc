// The records of the draw capture file userdata/draws.bin, all words
// little-endian u32: a buffer record ("VBUF", fetch word 0, its dword count,
// the words in host order) for each vertex buffer the first time the file
// names it, then one draw record ("DRAW") per recorded draw. Format code, no
// Windows headers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kBufferRecordMagic = 0x46554256;  // "VBUF"
constexpr uint32_t kDrawRecordMagic = 0x57415244;    // "DRAW"

// POSITION 0 ... SAMPLE 13 by semantic name; other names 0.
uint32_t DeclarationUsage(const std::string& semantic);

// words: the buffer's dwords already in host order.
void AppendBufferRecord(std::vector<uint32_t>& out, uint32_t w0, const uint32_t* words, uint32_t count);

struct CaptureElement {
  uint32_t usage = 0, semantic_index = 0, host_format = 0, slot = 0, offset = 0;
};
struct CaptureSlot {
  uint32_t w0 = 0, dwords = 0, stride = 0, endian = 0;
};

struct CaptureDraw {
  uint32_t draw_stamp = 0;
  uint64_t vertex_key = 0, pixel_key = 0;
  uint32_t primitive_type = 0, index_count = 0, index_base = 0;
  uint32_t edram_mode = 0, colour_info = 0, depth_control = 0;
  uint32_t texture_words[32] = {};  // fetch word 1 of each texture the shaders use, else 0
  std::vector<CaptureElement> elements;
  std::vector<CaptureSlot> slots;
  const uint32_t* vertex_constants = nullptr;  // 1024 register values
  std::vector<uint32_t> indices;               // as fetched, before any expansion
};

void AppendDrawRecord(std::vector<uint32_t>& out, const CaptureDraw& draw);
