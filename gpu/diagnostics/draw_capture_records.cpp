/*
 * Flattens vertex buffers and draws into 32-bit words for the capture file. Both append functions
 * add to the end of the caller's vector and never clear it, so several records can be gathered
 * before one write.
 */
#include "gpu/diagnostics/draw_capture_records.h"

namespace {
// The position in this list is the number written to the file, so the order must stay: TEXCOORD
// gives 5.
constexpr const char* kUsages[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",    "PSIZE",
                                   "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                   "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
}  // namespace

uint32_t DeclarationUsage(const std::string& semantic) {
  for (uint32_t i = 0; i < sizeof kUsages / sizeof kUsages[0]; ++i)
    if (semantic == kUsages[i]) return i;
  return 0;
}

void AppendBufferRecord(std::vector<uint32_t>& out, uint32_t w0, const uint32_t* words, uint32_t count) {
  out.push_back(kBufferRecordMagic);
  out.push_back(w0);
  out.push_back(count);
  out.insert(out.end(), words, words + count);
}

void AppendDrawRecord(std::vector<uint32_t>& out, const CaptureDraw& d) {
  // Twelve fixed words, with each 64-bit key split high half first.
  out.insert(out.end(), {kDrawRecordMagic, d.draw_stamp, static_cast<uint32_t>(d.vertex_key >> 32),
                         static_cast<uint32_t>(d.vertex_key), static_cast<uint32_t>(d.pixel_key >> 32),
                         static_cast<uint32_t>(d.pixel_key), d.primitive_type, d.index_count, d.index_base,
                         d.edram_mode, d.colour_info, d.depth_control});
  out.insert(out.end(), d.texture_words, d.texture_words + 32);
  out.push_back(static_cast<uint32_t>(d.elements.size()));
  for (const CaptureElement& e : d.elements)
    out.insert(out.end(), {e.usage, e.semantic_index, e.host_format, e.slot, e.offset});
  out.push_back(static_cast<uint32_t>(d.slots.size()));
  for (const CaptureSlot& s : d.slots) out.insert(out.end(), {s.w0, s.dwords, s.stride, s.endian});
  if (d.vertex_constants) {
    out.insert(out.end(), d.vertex_constants, d.vertex_constants + 1024);
  } else {
    // Zeros keep this block at 1024 words, so the indices start at the same distance after the
    // slots.
    out.insert(out.end(), 1024, 0u);
  }
  // No count precedes the indices; a reader must learn their number another way.
  out.insert(out.end(), d.indices.begin(), d.indices.end());
}
