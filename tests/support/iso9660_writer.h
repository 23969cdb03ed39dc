// Writes ISO 9660 images for tests, independently of the launcher's reader:
// a primary volume descriptor at 0x8000, folders with their "\0" and "\1"
// records, files after them; records that don't fit a block's rest start the
// next block. Fields can be overridden to make images no tool writes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct IsoNode {
  std::string name;  // as recorded (e.g. "SLUS_296.83;1")
  bool folder = false;
  std::string data;  // a file's bytes
  std::vector<IsoNode> children;
  std::optional<uint32_t> extent;  // recorded block instead of the laid-out one
  std::optional<uint32_t> size;    // recorded data length instead of the real one
  std::optional<uint8_t> name_length;  // recorded name length instead of the real one
};

struct IsoPlan {
  IsoNode root{.name = "", .folder = true};
  std::optional<uint32_t> root_extent;  // in the descriptor
  std::optional<uint32_t> root_size;
  uint64_t cut_to = 0;  // the image is cut to this many bytes when not 0
};

// The image; `root_block` receives the root folder's block.
std::string IsoImage(const IsoPlan& plan, uint32_t* root_block = nullptr);

// A folder / file node.
IsoNode IsoFolder(std::string name, std::vector<IsoNode> children);
IsoNode IsoFile(std::string name, std::string data);

}  // namespace testkit
