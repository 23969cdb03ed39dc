// The disc-image reader on any image: Open (the volume search and the whole
// directory walk), TitleId (default.xex read whole) and ReadAt of every
// listed file, as the import reads them. The input is the image file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/shell/disc/xbox_image.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path scratch = testkit::FuzzScratch("xbox_image_fuzz");
  const std::filesystem::path file = scratch / "disc.iso";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  iso::XboxImage image;
  std::string error;
  const bool opened = image.Open(file, error);
  if (!opened && error.empty()) __builtin_trap();  // a failure always says why
  if (!opened) return 0;
  std::vector<uint8_t> xex;
  image.TitleId(&xex);
  std::vector<uint8_t> buffer;
  for (const iso::File& f : image.files) {
    if (!iso::IsAllowedEntryName(f.path.substr(f.path.rfind('/') + 1))) __builtin_trap();
    // Listed files lie inside the image; reading them (capped) succeeds.
    if (f.offset > image.size || f.size > image.size - f.offset) __builtin_trap();
    if (!image.ReadAt(f.offset, buffer, f.size < 4096 ? f.size : 4096)) __builtin_trap();
    if (!image.Find(f.path)) __builtin_trap();
  }
  return 0;
}
