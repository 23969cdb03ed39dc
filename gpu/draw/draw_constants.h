// The constant blocks a game draw binds besides the ALU constants: the
// shared block (b2: texture slots, samplers, booleans, the alpha threshold,
// the vertex element words and the colour range of the render target) and
// the reuse rule of the uploaded ALU constant groups.
#pragma once
#include <cstdint>

constexpr uint32_t kSharedConstantWords = 192;  // 768 bytes
constexpr uint32_t kConstantGroupBytes = 4096;  // 256 float4 registers

// One texture a draw's shaders read: fetch constant n, the heap its view is
// in (0 2D, 1 3D, 2 cube), its slot there and the sampler index.
struct DrawTexture {
  uint32_t fetch = 0, heap = 0, slot = 0, sampler = 0;
};

struct SharedConstantInputs {
  const DrawTexture* textures = nullptr;
  uint32_t texture_count = 0;
  uint32_t booleans_low = 0, booleans_high = 0;  // registers 0x4900 and 0x4904
  uint32_t alpha_reference = 0;                  // register 0x210E, as stored
  const uint32_t* element_words = nullptr;       // 32 words, or null for zeros
  bool colour_edram_format_3 = false;            // the 10-bit float format: colours 0 to 31.875
};

void FillSharedConstants(const SharedConstantInputs& in, uint32_t out[kSharedConstantWords]);

// An uploaded group of ALU constants stays valid while the group's change
// counter and the frame number are the ones it was made with.
struct ConstantUploadRecord {
  uint32_t changes = 0, frame = 0;
  uint64_t offset = 0;
  bool made = false;
  bool Valid(uint32_t current_changes, uint32_t frame_number) const {
    return made && changes == current_changes && frame == frame_number;
  }
};

// The 1024 big-endian register words of a group into the upload, host order.
void CopyConstantGroup(const uint32_t* big_endian_words, uint8_t* upload);
