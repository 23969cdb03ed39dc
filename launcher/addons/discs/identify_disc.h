// Which Addons disc an image is: the VOSK 13 or Dravik KRL 09 disc by the
// title id of its default.xex, the VOSK 07 disc by its serial file in the
// root of its ISO 9660 file system.
#pragma once
#include <filesystem>
#include <vector>

#include "launcher/addons/discs/ps2_files.h"
#include "launcher/shell/disc/xbox_image.h"

namespace addons {

// The disc's kind (kVosk13Disc, kVosk07Disc, kDravik09Disc) or -1. `image`
// is unopened; for an Xbox 360 image it stays open for the caller (with its
// own listing) and `files` is left alone. Otherwise `files` receives the
// PlayStation 2 listing, and `listing` (when given) what its walk left out.
// Unreadable and damaged images give -1.
int IdentifyDisc(const std::filesystem::path& path, iso::XboxImage& image, std::vector<iso::File>& files,
                 Ps2Listing* listing = nullptr);

// True when IdentifyDisc with an image and listing of its own finds a kind.
// Keeps nothing, so any thread may call it.
bool IsAddonsDisc(const std::filesystem::path& image);

}  // namespace addons
