// The stand-in game's shaders: Xenos blobs (the same bytes the scenarios and
// the tests create, so the same keys) and a shaders.bin that holds, under
// each blob's key, its stand-in DXBC translation.
#pragma once
#include <string>
#include <vector>

#include "tests/support/xenos_blob_writer.h"

namespace testkit {

struct StandinShader {
  const char* name;
  XenosBlobFields blob;
  std::string translation;  // DXBC against the renderer's layout
};

std::vector<StandinShader> StandinShaders();
// XXH3-64 of a blob's bytes: its key in shaders.bin.
uint64_t XenosBlobKey(const std::string& blob);
std::string MakeStandinShaderArchive();

}  // namespace testkit
