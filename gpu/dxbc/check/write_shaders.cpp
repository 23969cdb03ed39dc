// Writes the shaders of the renderer and of the tests into the folder named
// by the first argument, for vkd3d_check.sh: NAME.dxbc each, plus
// checksum_rNN.dxbc, containers whose checksummed length leaves NN bytes in
// the last block (every multiple of 4 below 64).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gpu/dxbc/depth_resolve_shaders.h"
#include "gpu/dxbc/dxbc_container.h"
#include "gpu/dxbc/reinterpret_shaders.h"
#include "gpu/dxbc/screen_shaders.h"
#include "tests/support/standin_shaders.h"

namespace {

// The result of fclose counts as well as that of fwrite, because buffered bytes may reach the disk
// only at the close. The close comes first in the final test, so the handle is released after a
// short write too.
bool Write(const std::filesystem::path& path, const void* data, size_t size) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_dxbc_shaders FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  // A failure lands in ec instead of throwing; if the folder can't be used, the first Write below
  // fails and the program returns 1.
  std::filesystem::create_directories(folder, ec);
  struct Named {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<Named> shaders = {
      {"full_screen_triangle_vs", dxbc::FullScreenTriangleVertexShader()},
      {"depth_resolve_ps", dxbc::DepthResolvePixelShader()},
      {"screen_vs", dxbc::ScreenVertexShader()},
      {"screen_ps", dxbc::ScreenPixelShader()},
      {"reinterpret_ps", dxbc::ReinterpretPixelShader()},
      {"standin_vs", bytes(testkit::StandinVertexShader())},
      {"standin_colour_ps", bytes(testkit::StandinColourPixelShader())},
      {"standin_textured_ps_0", bytes(testkit::StandinTexturedPixelShader(0))},
      {"standin_textured_ps_5", bytes(testkit::StandinTexturedPixelShader(5))},
  };
  // The vertex shader again with a filler chunk of 0 to 60 bytes.
  std::vector<dxbc::ChunkView> chunks;
  // The chunk views point into these bytes, so base has to outlive the loop that copies from them.
  const std::vector<uint8_t> base = dxbc::FullScreenTriangleVertexShader();
  dxbc::ReadContainer(base.data(), base.size(), &chunks);
  // Steps of 4 match the container's chunk padding, so each pass lengthens the file by exactly 4
  // bytes and the 16 passes give 16 different remainders and file names.
  for (uint32_t pad = 0; pad < 64; pad += 4) {
    std::vector<dxbc::Chunk> copy;
    for (const dxbc::ChunkView& c : chunks) copy.push_back({c.fourcc, std::vector<uint8_t>(c.data, c.data + c.size)});
    copy.push_back({dxbc::FourCC("PADD"), std::vector<uint8_t>(pad, 0xA5)});
    std::vector<uint8_t> b = dxbc::WriteContainer(copy);
    char name[32];
    // The checksum skips the first 20 bytes: a 500-byte container has 480 checksummed bytes, 7
    // blocks of 64 and 32 over, and is named checksum_r32.
    std::snprintf(name, sizeof name, "checksum_r%02u", static_cast<unsigned>((b.size() - 20) % 64));
    shaders.push_back({name, std::move(b)});
  }
  for (const Named& s : shaders) {
    // The first failure ends the run; files written before it stay in the folder.
    if (!Write(folder / (s.name + ".dxbc"), s.bytes.data(), s.bytes.size())) {
      std::fprintf(stderr, "write_dxbc_shaders: can't write %s\n", s.name.c_str());
      return 1;
    }
  }
  std::printf("write_dxbc_shaders: %zu shaders\n", shaders.size());
  return 0;
}
