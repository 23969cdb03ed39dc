/*
 * Refuses a name that carries a folder, finds the addons folder for the game folder, chooses it or
 * its off folder, and leaves the replacing to WriteThroughSideFile.
 */
#include "launcher/addons/overlay/addon_file.h"

#include <fstream>
#include <system_error>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/overlay/side_file.h"
#include "launcher/addons/state/addons_state.h"

namespace addons {

void WriteAddonFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path file(name);
  // A folder or drive part makes filename() differ from the path, but "." and ".." are their own
  // filename() and need naming.
  if (name.empty() || file.filename() != file || name == "." || name == "..") {
    Fail("an addition has no plain file name");
  }
  std::filesystem::path dir;
  if (!AddonsDirFor(GameFolder(), dir)) Fail("there is no addons folder");
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::filesystem::path target = dir / file;
  // The copy in off wins even when the addons folder holds one too; that other copy is left alone.
  if (std::filesystem::exists(dir / "off" / file, ec)) target = dir / "off" / file;

  WriteThroughSideFile(
      target, [&](std::ofstream& out) { out.write(bytes.data(), std::streamsize(bytes.size())); },
      "an addition couldn't be put in place");
}

}  // namespace addons
