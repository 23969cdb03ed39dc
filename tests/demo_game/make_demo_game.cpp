// make_demo_game FOLDER [GAME]: writes the demo game folder for a host
// program (default vosk12): the stand-in game library, a synthetic
// default.xex and a code\shaders.bin of the stand-in shaders (DXBC, which
// this machine's Direct3D 12 runs). ./run.sh runs vosk12 on it.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/standin_demo.h"
#include "tests/support/standin_shader_archive.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_demo_game FOLDER [vosk12|dravik12]\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = std::filesystem::u8path(argv[1]);
    testkit::WriteDemoGame(argc >= 3 ? argv[2] : "vosk12", folder);
    // The archive under a side name, then moved over the empty one.
    const std::string archive = testkit::MakeStandinShaderArchive();
    const std::filesystem::path target = folder / L"code" / L"shaders.bin";
    std::filesystem::path side = target;
    side += L".tmp";
    {
      std::ofstream out(side, std::ios::binary | std::ios::trunc);
      out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
      if (!out.flush()) throw std::runtime_error("shaders.bin can't be written");
    }
    std::filesystem::rename(side, target);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_game: %s\n", e.what());
    return 1;
  }
  return 0;
}
