// The files of a PlayStation 2 disc image, from its ISO 9660 file system:
// the primary volume descriptor at 0x8000 ("CD001", type 1), then the folder
// tree from the root record. Paths are joined with "/", version suffixes
// (";1") cut off and ASCII letters upper-cased.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "launcher/addons/discs/iso_range.h"
#include "launcher/addons/discs/ps2_file_list.h"
#include "launcher/shell/disc/xbox_image.h"

namespace addons {

// Limits of a walk.
constexpr int kMaxIsoDepth = 8;                     // folder levels below the root
constexpr size_t kMaxIsoFiles = 100000;
constexpr uint64_t kMaxIsoFolderBytes = 0x4000000;  // folder data read by one walk

struct Ps2Listing {
  bool left_out = false;  // files whose extent ends past the image were left out
};

// Appends a File for every file of the image. False when the file system
// can't be walked completely (the list may then hold part of it): the image
// can't be read, no descriptor, a folder past the end or longer than 16 MiB,
// more than eight levels, a record cut short or overlapping the next, a name
// with "/" or a zero byte, a folder visited twice, more than 100,000 files,
// more than 64 MiB of folder data.
bool Ps2Files(const std::filesystem::path& image, std::vector<iso::File>& files,
              Ps2Listing* listing = nullptr);

// The same over an open image.
bool Ps2FilesOf(const IsoReader& reader, std::vector<iso::File>& files, Ps2Listing* listing = nullptr);

// The same files into `list` (emptied first, its storage reused), paths in
// its shared text.
bool Ps2Files(const std::filesystem::path& image, Ps2FileList& list, Ps2Listing* listing = nullptr);
bool Ps2FilesOf(const IsoReader& reader, Ps2FileList& list, Ps2Listing* listing = nullptr);

}  // namespace addons
