// Reading Xbox 360 disc images (XDVDFS) in place: finding the game volume,
// listing its files with their byte ranges in the image, finding a file by
// path and reading the title id out of the disc's default.xex. The reader
// never writes to the image.
//
// Failures are a false result and a lower-case reason fragment that the
// caller puts into its own sentence ("<image> can't be used: <reason>.").
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace iso {

// One listed file of a disc.
struct File {
  std::string path;     // components joined with "/", no leading "/"
  uint64_t offset = 0;  // absolute byte offset of the data in the image file
  uint64_t size = 0;    // length in bytes
};

// The reason fragments of a failed Open.
inline constexpr const char* kCantBeRead = "it can't be read";
inline constexpr const char* kNotXboxImage = "it isn't an Xbox 360 disc image";
inline constexpr const char* kDamagedOrIncomplete = "it is damaged or not complete";
inline constexpr const char* kDamaged = "it is damaged";
inline constexpr const char* kNameNotAllowed = "it has a file name that isn't allowed";
inline constexpr const char* kStillCopying = "it isn't complete (still being copied?)";

// Limits of a listing.
inline constexpr int kMaxDepth = 16;                      // folders below the root
inline constexpr uint32_t kMaxDirectorySize = 0x1000000;  // bytes of one directory
inline constexpr size_t kMaxFiles = 100000;
inline constexpr uint64_t kMaxTitleXexSize = 0x10000000;  // default.xex read whole
// The whole walk's work (entries visited, directory reads weighted by their
// size, listed paths weighted by their length) is capped, so that entries
// pointing back into their own tree cannot make the walk grow exponentially
// within the depth limit. A real disc at the file limit needs a few hundred
// thousand units.
inline constexpr uint64_t kMaxWalkWork = 4000000;

// An open disc image. Used by one thread at a time; not copied.
class XboxImage {
 public:
  XboxImage() = default;
  ~XboxImage() = default;
  XboxImage(const XboxImage&) = delete;
  XboxImage& operator=(const XboxImage&) = delete;

  // Opens the image and lists its files. On failure `error` holds a reason
  // fragment (above); files listed before the failure stay in `files`.
  bool Open(const std::filesystem::path& image, std::string& error);

  // Reads `size` bytes at an absolute image offset into `buffer` (resized).
  // False, buffer untouched, when the range does not lie inside the image.
  bool ReadAt(uint64_t offset, std::vector<uint8_t>& buffer, uint64_t size);

  // Lists one directory and, recursively, its subdirectories.
  bool WalkDirectory(uint32_t sector, uint32_t size, const std::string& prefix, int depth,
                     std::string& error);

  // The listed file with this path, ASCII letter case ignored; null if none.
  const File* Find(const std::string& path) const;

  // The title id in the disc's default.xex, 0 when there is none. When
  // `bytes` is given and the file is an XEX2 image, its whole content is
  // moved into it.
  uint32_t TitleId(std::vector<uint8_t>* bytes = nullptr);

  // The image file, shared for reading and writing with other processes. The
  // game import seeks to a File's offset and reads sequentially.
  std::ifstream stream;
  uint64_t size = 0;  // bytes of the image file; all bits set when unknown
  uint64_t volumeOffset = 0;
  std::vector<File> files;  // in walk order

 private:
  uint64_t work_ = 0;  // walk work done by the current Open
};

// Whether a name of a disc entry may become a file or folder name: the one
// rule of services/profile_format/windows_file_name.h (not empty, not "." or
// "..", no path separators, characters Windows refuses or control
// characters, no trailing dot or blank, and not a device name).
bool IsAllowedEntryName(const std::string& name);

// ASCII letters folded to lower case; other bytes kept.
char FoldCase(char c);
std::string FoldCase(const std::string& text);

}  // namespace iso
