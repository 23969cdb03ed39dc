/*
 * Finds a file in the disc's listing, narrows the image to that file's bytes and reads them.
 */
#include "launcher/addons/disc_use/disc_file.h"

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/discs/disc_files.h"

namespace addons {

const iso::File& ListedFile(const std::vector<iso::File>& files, const std::string& path, bool left_out) {
  try {
    return FindDiscFile(files, path);
  } catch (const Error&) {
    if (left_out) Fail("the ISO isn't complete");
    throw;
  }
}

Source DiscFileWindow(const Source& image, const iso::File& file) {
  // Subtracting instead of adding keeps the check from wrapping: with length 100 and offset 90,
  // size 10 passes and 11 fails.
  if (file.offset > image.length || file.size > image.length - file.offset) {
    Fail("the ISO isn't complete");
  }
  Source window = image;
  window.start = image.start + file.offset;
  window.length = file.size;
  return window;
}

std::string ReadDiscFile(const Source& image, const iso::File& file) {
  const Source window = DiscFileWindow(image, file);
  // Checked before the read, so a huge listed size never becomes a huge string.
  if (window.length > kMaxWholeDiscFile) Fail("it is damaged");
  return ReadRange(window, 0, window.length);
}

}  // namespace addons
