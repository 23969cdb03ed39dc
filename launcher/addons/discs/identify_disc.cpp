#include "launcher/addons/discs/identify_disc.h"

#include "launcher/addons/discs/ps2_files.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {
constexpr char kVosk07Serial[] = "SLUS_296.83";

int Identify(const std::filesystem::path& path, iso::XboxImage& image, Ps2FileList& files,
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
  for (const Ps2FileList::Entry& file : files.entries) {
    if (files.Path(file) == kVosk07Serial) return kVosk07Disc;
  }
  return -1;
}

}  // namespace

int IdentifyDisc(const std::filesystem::path& path, iso::XboxImage& image, std::vector<iso::File>& files,
                 Ps2Listing* listing) {
  Ps2FileList list;
  const int kind = Identify(path, image, list, listing);
  list.AppendTo(files);
  return kind;
}

// Its own image and listing: the UI and import threads call it at once.
bool IsAddonsDisc(const std::filesystem::path& image) {
  iso::XboxImage xbox;
  Ps2FileList files;
  return Identify(image, xbox, files, nullptr) != -1;
}

}  // namespace addons
