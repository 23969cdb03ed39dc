/*
 * Packs test shaders into one archive string: a 32-byte header, a 32-byte table entry per shader
 * and a compressed frame of all their code. The table is filled while the code is joined, because
 * its offsets and sizes refer to the unpacked bytes.
 */
#include "tests/support/shader_archive_writer.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

namespace testkit {

// Overwrites in place, so the string must already reach four bytes past `at`.
void PatchLE32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void PatchLE64(std::string& bytes, size_t at, uint64_t value) { std::memcpy(&bytes[at], &value, 8); }

std::string MakeShaderArchive(std::vector<ShaderFixture> shaders, bool content_size) {
  std::sort(shaders.begin(), shaders.end(),
            [](const ShaderFixture& a, const ShaderFixture& b) { return a.key < b.key; });
  std::string unpacked;
  std::string table(32 * shaders.size(), '\0');
  for (size_t i = 0; i < shaders.size(); ++i) {
    PatchLE64(table, 32 * i, shaders[i].key);
    // The code's length so far: shaders of 10 and 6 bytes get offsets 0 and 10.
    PatchLE32(table, 32 * i + 8, static_cast<uint32_t>(unpacked.size()));
    PatchLE32(table, 32 * i + 12, static_cast<uint32_t>(shaders[i].code.size()));
    unpacked += shaders[i].code;
  }
  std::string packed(ZSTD_compressBound(unpacked.size()), '\0');
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 3);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, content_size ? 1 : 0);
  const size_t n = ZSTD_compress2(cctx, packed.data(), packed.size(), unpacked.data(), unpacked.size());
  ZSTD_freeCCtx(cctx);
  // A failed compression leaves an empty frame, and the header then records a packed size of 0.
  packed.resize(ZSTD_isError(n) ? 0 : n);

  std::string out(32, '\0');
  std::memcpy(out.data(), "GVSHADE1", 8);
  PatchLE64(out, kShaderArchiveCountField, shaders.size());
  PatchLE64(out, kShaderArchivePackedField, packed.size());
  PatchLE64(out, kShaderArchiveUnpackedField, unpacked.size());
  return out + table + packed;
}

}  // namespace testkit
