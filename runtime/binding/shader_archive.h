// shaders.bin, the game's shaders translated ahead of time (little-endian):
// a 32-byte header ("GVSHADE1", entry count, packed size, unpacked size),
// the entries of 32 bytes sorted by key, then one zstd frame holding the
// translated code of all entries. LoadGameCode reads and checks it once and
// keeps it in memory for the renderer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ShaderCacheHeader {
  char magic[8];  // "GVSHADE1"
  uint64_t entry_count;
  uint64_t packed_size;
  uint64_t unpacked_size;
};
static_assert(sizeof(ShaderCacheHeader) == 32);

struct ShaderCacheEntry {
  uint64_t key;     // XXH3-64 of the game's shader blob
  uint32_t offset;  // in the unpacked data
  uint32_t size;    // 0: no usable translation
  uint8_t unused[16];
};
static_assert(sizeof(ShaderCacheEntry) == 32);

constexpr uint64_t kShaderArchiveMaxEntries = 100000;
constexpr uint64_t kShaderArchiveMaxUnpacked = 0x40000000;  // 1 GB
constexpr uint64_t kShaderArchiveMaxFile = 0x20000000;      // 512 MB

// Views into the archive's bytes.
struct ShaderArchive {
  const ShaderCacheEntry* entries = nullptr;
  uint64_t entry_count = 0;
  const uint8_t* packed = nullptr;
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
};

// Checks a whole file's bytes; on success sets the views into them.
bool CheckShaderArchive(const uint8_t* bytes, size_t size, ShaderArchive* views);

// The translated code of a checked archive: its zstd frame, which must give
// exactly unpacked_size bytes. A frame that declares another size is refused
// before anything is allocated, and one that declares none is unpacked piece
// by piece up to that size, so a small file can't make a large buffer. On
// failure `out` is left empty.
bool UnpackShaderArchive(const ShaderArchive& archive, std::vector<uint8_t>& out);

// The archive LoadGameCode kept (empty views before it succeeded).
const ShaderArchive& TheShaderArchive();
// LoadGameCode's buffer and the views made from it.
std::vector<uint8_t>& ShaderArchiveBytes();
void SetShaderArchive(const ShaderArchive& views);
