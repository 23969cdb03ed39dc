// Texture layout and upload on any fetch fields and guest memory: the layout
// of every level, then the untiling, swaps and conversions into the upload
// buffer. The guest memory is exactly the input's bytes, so a read past it
// is found. The upload runs twice: the first run tells how much of the
// upload buffer it takes, the second runs with the buffer past that poisoned
// for AddressSanitizer, so that a row written past its region is found; and
// every copy must have rows wide enough for its texels and lie in what was
// taken, without overlapping another.
// Input = u8 format, u8 flags (bit 0 tiled, 1 stacked, 2 packed mips, 3 the
// red/blue swap, 4-5 dimension), u16 width - 1, u16 height - 1, u8 depth - 1,
// u8 pitch (32 texels), u8 endian, u8 highest mip, u32 mip offset (0: none),
// then the guest memory from the texture's base.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gpu/frame_upload.h"
#include "gpu/physical_memory.h"
#include "gpu/shaders/texture_format_table.h"
#include "gpu/shaders/texture_layout.h"
#include "gpu/shaders/texture_upload.h"
#include "tests/support/fuzz_input.h"

#include <sanitizer/asan_interface.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kBase = 0x01000000;
  testkit::FuzzInput in(data, size);
  TextureFetchFields f;
  f.type = 2;
  f.format = in.U8() & 63;
  const uint32_t flags = in.U8();
  f.tiled = flags & 1;
  f.stacked = (flags & 2) != 0;
  f.packed_mips = (flags & 4) != 0;
  f.dimension = (flags >> 4) & 3;
  f.width = (in.U16() & 511) + 1;
  f.height = (in.U16() & 511) + 1;
  f.depth = (in.U8() & 7) + 1;
  f.pitch_field = in.U8() & 31;
  f.endian = in.U8() & 3;
  f.max_mip_level = in.U8() & 15;
  const uint32_t mip_offset = in.U32() & 0xFFFFFF;
  f.base_address = kBase;
  f.mip_address = mip_offset ? kBase + mip_offset : 0;
  const std::vector<uint8_t> memory_bytes = in.Rest();
  if (memory_bytes.empty()) return 0;
  const TextureFormatRow* row = FindTextureFormat(f.format);
  if (!row) return 0;
  TextureLayout layout = ComputeTextureLayout(f, *row);
  if (flags & 8) layout.conversion = ConversionKind::CopySwapRedBlue;

  BufferPhysicalMemory memory(kBase, memory_bytes.size());
  std::memcpy(memory.bytes().data(), memory_bytes.data(), memory_bytes.size());
  static std::unique_ptr<uint8_t[]> upload(new uint8_t[kUploadBufferBytes]);
  UploadArena arena;
  arena.mapped = upload.get();
  std::vector<TextureUploadCopy> copies;
  PrepareTextureUpload(memory, layout, arena, copies);
  const uint64_t taken = arena.used;
  const uint64_t band = std::min<uint64_t>(kUploadBufferBytes - taken, 1 << 20);
  arena.Reset();
  copies.clear();
  ASAN_POISON_MEMORY_REGION(upload.get() + taken, band);
  PrepareTextureUpload(memory, layout, arena, copies);
  ASAN_UNPOISON_MEMORY_REGION(upload.get() + taken, band);

  // Bytes a block takes in the upload: the copies keep the guest's, the
  // conversions make 4 (RGBA8 or float).
  const bool copy = layout.conversion == ConversionKind::Copy ||
                    layout.conversion == ConversionKind::CopySwapRedBlue;
  const uint32_t block_bytes = copy ? row->bytes : 4;

  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const TextureUploadCopy& c : copies) {
    const uint32_t blocks_high = (c.height + row->block - 1) / row->block;
    const uint32_t blocks_wide = (c.width + row->block - 1) / row->block;
    if (c.row_pitch < uint64_t{blocks_wide} * block_bytes) __builtin_trap();
    const uint64_t end = c.offset + uint64_t{c.row_pitch} * blocks_high * c.depth;
    if (end > arena.used) __builtin_trap();
    spans.push_back({c.offset, end});
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) __builtin_trap();
  }
  return 0;
}
