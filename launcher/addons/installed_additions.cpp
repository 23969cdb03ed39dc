/*
 * Looks at the state of the installed game and takes one of three ways: nothing to do, the school
 * logos alone, or the full set of base additions. The status row is touched only once there is
 * something to make, and a failure is turned into its text there, so the caller's loop can go on.
 */
#include "launcher/addons/installed_additions.h"

#include <string>
#include <system_error>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/disc_use/builders.h"
#include "launcher/addons/disc_use/job_failure.h"
#include "launcher/addons/overlay/addon_file.h"
#include "launcher/addons/state/addons_state.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

constexpr char kSchoolLogos[] = "logos12.bin";

bool SchoolLogosExist(const std::filesystem::path& game) {
  std::filesystem::path dir;
  if (!AddonsDirFor(game, dir)) return false;
  std::error_code ec;
  // A copy in "off" counts as existing, so it isn't made again; a look that fails counts as
  // missing.
  return std::filesystem::exists(dir / kSchoolLogos, ec) || std::filesystem::exists(dir / "off" / kSchoolLogos, ec);
}

}  // namespace

void MakeInstalledAdditions(const std::filesystem::path& game) {
  try {
    if (IsMadeIn(game, kInstalledGame)) return;
    const bool with_vosk13 = IsMadeIn(game, kVosk13Disc);
    if (with_vosk13 && SchoolLogosExist(game)) return;
    SetDiscStatus(kInstalledGame, true, 0.5f, "");
    if (with_vosk13) {
      const Archive installed(OpenFile(game / "game" / "qkl_fe2ig.AST"));
      const std::string logos = TheBuilders().make_school_logos(installed);
      WriteAddonFile(kSchoolLogos, logos);
    } else {
      TheBuilders().make_additions(nullptr, nullptr);
    }
    SetDiscStatus(kInstalledGame, false, 1.0f, "");
  } catch (...) {
    try {
      SetDiscStatus(kInstalledGame, false, 0.0f, "Couldn't make them: " + CurrentFailureText() + ".");
    } catch (...) {
      // Not even the status could be set (no memory left): the next loop tries again.
    }
  }
}

}  // namespace addons
