#include "tests/support/standin_demo.h"

#include "tests/standin_game/standin_layout.h"
#include "tests/support/standin_game.h"
#include "tests/support/xex_writer.h"

namespace testkit {

void WriteDemoGame(const std::string& game, const std::filesystem::path& folder,
                   const DemoGameOptions& demo) {
  const ModuleBounds& bounds = game == "dravik12" ? kGameBMain : kGameAMain;
  // A folder made before is made again (copying over an existing library is
  // not reliable with this C++ library).
  std::filesystem::remove_all(folder / L"code");
  InstallStandinCode(game, folder);
  XexOptions options;
  options.image_base = bounds.image_base;
  options.image_size = bounds.image_size;
  options.entry_point = bounds.code_base + standin::kEntryOffset;
  options.stack_size = demo.stack_size;
  options.compression = XexCompression::kBasic;
  std::vector<uint8_t> image = MakePeImage(options.image_size);
  // A TLS template of 16 words in the image, just after its header page.
  const uint32_t tls_template = bounds.image_base + 0x1000;
  for (uint32_t i = 0; i < 16; ++i) {
    PutImageWord(image, bounds.image_base, tls_template + 4 * i, 0x7E000000 + i);
  }
  options.tls = XexTlsInfo{64, tls_template, 0x300, 64};
  std::filesystem::create_directories(folder / L"game");
  WriteXexFile(folder / L"game" / L"default.xex", options, image);
}

}  // namespace testkit
