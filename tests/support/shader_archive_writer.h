// Writes shaders.bin fixtures: the "GVSHADE1" header, the entries sorted by
// key, and one zstd frame of all the entries' code (also when empty).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct ShaderFixture {
  uint64_t key;
  std::string code;  // the translated shader's bytes; empty: no usable translation
};

// `content_size` false: the frame doesn't record its unpacked size (as a
// streaming writer leaves it).
std::string MakeShaderArchive(std::vector<ShaderFixture> shaders, bool content_size = true);

// Byte offsets of the fields, for tests that break one on purpose.
constexpr size_t kShaderArchiveCountField = 8;
constexpr size_t kShaderArchivePackedField = 16;
constexpr size_t kShaderArchiveUnpackedField = 24;
constexpr size_t ShaderEntryOffsetField(size_t i) { return 32 + 32 * i + 8; }
constexpr size_t ShaderEntrySizeField(size_t i) { return 32 + 32 * i + 12; }
void PatchLE32(std::string& bytes, size_t at, uint32_t value);
void PatchLE64(std::string& bytes, size_t at, uint64_t value);

}  // namespace testkit
