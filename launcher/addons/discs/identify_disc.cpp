#include "launcher/addons/discs/identify_disc.h"

#include "launcher/addons/discs/ps2_files.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {
constexpr char kVosk07Serial[] = "SLUS_296.83";
}  // namespace

int IdentifyDisc(const std::filesystem::path& path, iso::XboxImage& image, std::vector<iso::File>& files,
                 Ps2Listing* listing) {
  std::string error;
  // Only some files are read: a disc cut short still tells what it is.
  if (image.Open(path, error, iso::XboxImage::FilesPastTheEnd::kList)) {
    const uint32_t title = image.TitleId();
    if (title == SourceDiscs[kVosk13Disc].title_id) return kVosk13Disc;
    if (title == SourceDiscs[kDravik09Disc].title_id) return kDravik09Disc;
    return -1;
  }
  if (!Ps2Files(path, files, listing)) return -1;
  for (const iso::File& file : files) {
    if (file.path == kVosk07Serial) return kVosk07Disc;
  }
  return -1;
}

// Its own image and listing: the UI and import threads call it at once.
bool IsAddonsDisc(const std::filesystem::path& image) {
  iso::XboxImage xbox;
  std::vector<iso::File> files;
  return IdentifyDisc(image, xbox, files) != -1;
}

}  // namespace addons
