#include "launcher/addons/overlay/addon_file.h"

#include <fstream>
#include <system_error>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/overlay/addition_overlay.h"
#include "launcher/addons/state/addons_state.h"
#include "launcher/addons/state/file_move.h"

namespace addons {

void WriteAddonFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path file(name);
  if (name.empty() || file.filename() != file || name == "." || name == "..") {
    Fail("an addition has no plain file name");
  }
  std::filesystem::path dir;
  if (!AddonsDirFor(GameFolder(), dir)) Fail("there is no addons folder");
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::filesystem::path target = dir / file;
  if (std::filesystem::exists(dir / "off" / file, ec)) target = dir / "off" / file;

  const std::filesystem::path side = SideFile(target);
  bool written = false;
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    const bool wrote = bool(out);
    out.close();
    written = wrote && bool(out);
  }
  // The side file goes on every failure: it holds nothing the next write
  // wouldn't make again.
  if (!written) {
    std::filesystem::remove(side, ec);
    Fail("an addition couldn't be written (is the drive full?)");
  }
  if (!MoveReplacing(side, target)) {
    std::filesystem::remove(side, ec);
    Fail("an addition couldn't be put in place");
  }
}

}  // namespace addons
