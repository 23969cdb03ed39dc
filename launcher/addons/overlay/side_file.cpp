#include "launcher/addons/overlay/side_file.h"

#include <system_error>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/state/file_move.h"

namespace addons {

std::filesystem::path SideFile(const std::filesystem::path& file) {
  std::filesystem::path side = file;
  side += ".tmp";
  return side;
}

void WriteThroughSideFile(const std::filesystem::path& target,
                          const std::function<void(std::ofstream&)>& write, const char* move_failure) {
  const std::filesystem::path side = SideFile(target);
  bool written = false;
  // The side file holds nothing the next write wouldn't make again.
  std::error_code ec;
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    try {
      if (out) write(out);
    } catch (...) {
      // A writer that fails half-way (a source it copies can't be read)
      // leaves no partial side file behind.
      out.close();
      std::filesystem::remove(side, ec);
      throw;
    }
    const bool wrote = bool(out);
    out.close();
    written = wrote && bool(out);
  }
  if (!written) {
    std::filesystem::remove(side, ec);
    Fail("an addition couldn't be written (is the drive full?)");
  }
  if (!MoveReplacing(side, target)) {
    std::filesystem::remove(side, ec);
    Fail(move_failure);
  }
}

}  // namespace addons
