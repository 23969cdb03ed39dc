// The files a disc's additions are made from, read as windows of the disc
// image: found in the disc's listing by path (ASCII letter case ignored) and
// checked against the image's length before a byte is read.
#pragma once
#include <string>
#include <vector>

#include "launcher/addons/archive/archive_source.h"
#include "launcher/shell/disc/xbox_image.h"

namespace addons {

// The largest logo file of the PlayStation 2 disc that is read whole.
constexpr uint64_t kMaxWholeDiscFile = uint64_t(64) << 20;

// The listed file with this path. Fails "a file is missing on the disc: " +
// the path as given, or "the ISO isn't complete" when the listing left
// files out because they lay past the image's end (`left_out`), since the
// file may be one of them.
const iso::File& ListedFile(const std::vector<iso::File>& files, const std::string& path, bool left_out);

// The window of `image` (the whole image file, addons::OpenFile) that holds
// `file`. Fails "the ISO isn't complete" when the file lies (partly) past
// the image's end.
Source DiscFileWindow(const Source& image, const iso::File& file);

// The whole content of `file`. Fails "it is damaged" above
// kMaxWholeDiscFile, "the ISO isn't complete" as DiscFileWindow, and "it
// couldn't be read" when the image can't be read there (removed or cut while
// it is read).
std::string ReadDiscFile(const Source& image, const iso::File& file);

}  // namespace addons
