/*
 * Identifies a disc image, makes the additions that belong to its kind and reports progress
 * through the disc's status. Each maker opens the image itself and signals failure by throwing;
 * UseDisc catches that and turns it into the status message. The shared state's mutex is held only
 * for short updates here, not while additions are made.
 */
#include "launcher/addons/disc_use/use_disc.h"

#include <mutex>
#include <string>
#include <vector>

#include "launcher/addons/archive/archive.h"
#include "launcher/addons/disc_use/builders.h"
#include "launcher/addons/disc_use/disc_file.h"
#include "launcher/addons/disc_use/job_failure.h"
#include "launcher/addons/disc_use/logo_keys.h"
#include "launcher/addons/disc_use/pro_logos.h"
#include "launcher/addons/discs/identify_disc.h"
#include "launcher/addons/overlay/addon_file.h"
#include "launcher/addons/ps2_logos/terf_logos.h"
#include "launcher/addons/state/addons_state.h"
#include "launcher/addons/state/catalogue.h"
#include "runtime/log/text_convert.h"

namespace addons {
namespace {

void SetMessage(const std::string& message) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.message = message;
}

// An archive of the disc, read through its window of the image.
Archive DiscArchive(const Source& image, const iso::XboxImage& disc, const char* path) {
  // Passes false for left_out, so a file absent from this listing is reported as missing, not as
  // an incomplete ISO.
  return Archive(DiscFileWindow(image, ListedFile(disc.files, path, false)));
}

void MakeVosk07Logos(const std::filesystem::path& path, const std::vector<iso::File>& files, bool left_out) {
  const iso::File& file = ListedFile(files, "DATA/UIS_TMLO.DAT", left_out);
  // The logos are converted in memory first, so a failed read or conversion throws before the
  // addon file is written.
  const std::string logos = ReadTerfLogos(ReadDiscFile(OpenFile(path), file));
  WriteAddonFile("logos07.bin", logos);
}

void MakeDravik09Logos(const std::filesystem::path& path, const iso::XboxImage& disc) {
  const Source image = OpenFile(path);
  const Archive interface_archive = DiscArchive(image, disc, "qkl_interface.ast");
  const Archive fe2ig_archive = DiscArchive(image, disc, "qkl_fe2ig.ast");
  const std::string bytes = Logos09Bytes(
      ProLogoRecords(interface_archive, fe2ig_archive, KrlTeamLogosKey(), CreateTeamLogosKey()));
  WriteAddonFile("logos09.bin", bytes);
}

void MakeVosk13Additions(const std::filesystem::path& path, const iso::XboxImage& disc) {
  const Source image = OpenFile(path);
  const Archive fe2ig = DiscArchive(image, disc, "qkl_fe2ig.AST");
  const Archive boot = DiscArchive(image, disc, "qkl_boot.AST");
  // Progress moves on only once both archives have been opened; a missing file throws before this.
  SetDiscStatus(kVosk13Disc, true, 0.3f, "");
  TheBuilders().make_additions(&fe2ig, &boot);
}

}  // namespace

void UseDisc(const std::filesystem::path& path, bool explicit_image) {
  iso::XboxImage disc;
  std::vector<iso::File> files;
  Ps2Listing listing;
  const int kind = IdentifyDisc(path, disc, files, &listing);
  if (kind < 0) {
    // Only an image given explicitly gets an answer here; others that match no known disc are
    // passed over silently.
    if (explicit_image) {
      SetMessage(WideToUtf8(path.filename().wstring()) + " isn't one of the discs the Addons use.");
    }
    return;
  }
  if (explicit_image) SetMessage("");
  // An explicit image is used again even when its additions are already made.
  if (!explicit_image && IsMade(kind)) return;

  SetDiscStatus(kind, true, 0.1f, "");
  try {
    switch (kind) {
      case kVosk07Disc:
        MakeVosk07Logos(path, files, listing.left_out);
        break;
      case kDravik09Disc:
        MakeDravik09Logos(path, disc);
        break;
      case kVosk13Disc:
        MakeVosk13Additions(path, disc);
        break;
      default:
        return;
    }
  } catch (...) {
    SetDiscStatus(kind, false, 0.0f, "Couldn't use it: " + CurrentFailureText() + ".");
    return;
  }
  SetDiscStatus(kind, false, 1.0f, "");
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Reached only after the maker returned normally, so a failed disc isn't marked as made here.
  if (size_t(kind) < state.discs.size()) state.discs[size_t(kind)].made = true;
}

}  // namespace addons
