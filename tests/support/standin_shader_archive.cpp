/*
 * Pairs made-up Xenos blobs with DXBC shaders that stand for their translations, and packs the
 * translations into an archive under the hashes of the blobs.
 */
#include "tests/support/standin_shader_archive.h"

#include "gpu/xxh3.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_shaders.h"

namespace testkit {

std::vector<StandinShader> StandinShaders() {
  XenosBlobFields vertex;
  vertex.vertex = true;
  // Two fetch instructions (0 and 1) for POSITION and TEXCOORD0, then a plain one.
  vertex.microcode = {0xC8000000, 0x00000000, 0x02000000, 0xC8000000, 0x00000000,
                      0x02000000, 0x00000001, 0x00000002, 0x00000003};
  vertex.fetches = {{0, 0, 0}, {5, 0, 1}};
  XenosBlobFields colour;
  // The microcode must differ between the two pixel blobs, since the key is a hash of the blob's
  // bytes.
  colour.microcode = {0x00000011, 0x00000012, 0x00000013};
  XenosBlobFields textured;
  textured.microcode = {0x00000021, 0x00000022, 0x00000023};
  textured.samplers = {{0, 1}};
  return {{"vertex", vertex, StandinVertexShader()},
          {"colour pixel", colour, StandinColourPixelShader()},
          {"textured pixel", textured, StandinTexturedPixelShader(0)}};
}

// The whole blob is hashed, so changing a field that alters its bytes also changes the key under
// which the translation is found.
uint64_t XenosBlobKey(const std::string& blob) { return XXH3_64bits(blob.data(), blob.size()); }

std::string MakeStandinShaderArchive() {
  std::vector<ShaderFixture> fixtures;
  for (const StandinShader& s : StandinShaders())
    fixtures.push_back({XenosBlobKey(MakeXenosShaderBlob(s.blob)), s.translation});
  return MakeShaderArchive(fixtures);
}

}  // namespace testkit
