// Synthetic Xbox 360 disc images (XDVDFS) for tests: a volume at a chosen
// offset of the image, directories written as binary trees of 4-byte-aligned
// entries padded with 0xFF, file data on whole sectors, and switches that
// damage the image in the ways real broken images are broken.
//
// The image is written sparse: gaps and zero-filled files are left as holes,
// so that volumes at large offsets and files beyond 4 GB cost no disk space.
//
// Tree shape, for tests that aim pointers: a folder's entries are sorted by
// name with ASCII case folded; the root entry of the tree is the middle one
// (index count / 2), the left subtree holds the names before it and the right
// subtree those after it, recursively. Entries are laid out root first, then
// the left subtree, then the right one, and never cross a sector boundary.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// Content of a file beyond its given head bytes.
enum class Fill {
  kHole,     // zeros, not written
  kPattern,  // PatternByte(position in the file), written
};
uint8_t PatternByte(uint64_t position);

enum class Side { kLeft, kRight };

// What Write placed where.
struct XdvdfsLayout {
  uint64_t image_size = 0;
  std::map<std::string, uint64_t> file_offsets;    // path -> absolute offset of its data
  std::map<std::string, uint64_t> folder_offsets;  // folder path ("" root) -> directory data
};

class XdvdfsWriter {
 public:
  explicit XdvdfsWriter(uint64_t volume_offset = 0);
  ~XdvdfsWriter();
  XdvdfsWriter(const XdvdfsWriter&) = delete;
  XdvdfsWriter& operator=(const XdvdfsWriter&) = delete;

  // Paths are split at "/"; missing folders on the way are made. The
  // component form takes names with any bytes (also "/" or none at all).
  void AddFile(const std::string& path, std::string bytes);
  void AddFile(const std::vector<std::string>& components, std::string bytes);
  // A file of `size` bytes: `head`, then `fill` for the rest.
  void AddSizedFile(const std::string& path, uint64_t size, Fill fill, std::string head = {});
  void AddFolder(const std::string& path);
  void AddFolder(const std::vector<std::string>& components);
  // default.xex in the root with this title id (none: no execution info).
  void AddDefaultXex(std::optional<uint32_t> title_id);

  // --- placement and damage switches ---
  // The file's data at this sector of the volume instead of the next free one.
  void PlaceAtSector(const std::string& path, uint64_t sector);
  // The size written in the file's entry, whatever data was written.
  void SetListedSize(const std::string& path, uint64_t size);
  // The size written for a folder ("" the root, in the volume descriptor).
  // Space for that many bytes is kept; beyond the tree it is padding, then zeros.
  void SetFolderSize(const std::string& folder, uint32_t size);
  // A folder entry at `path` whose sector and size are those of `target`
  // (folders that contain themselves or share one directory).
  void LinkFolder(const std::string& path, const std::string& target);
  // In `folder`'s tree, the entry `from` gets this subtree pointer aimed at
  // the entry `to` of the same folder.
  void AimPointer(const std::string& folder, const std::string& from, Side side,
                  const std::string& to);
  // ... or at a raw byte offset of the directory (a multiple of 4).
  void AimPointerAt(const std::string& folder, const std::string& from, Side side,
                    uint32_t byte_offset);
  // A 16-byte padding slot (0xFF) after the folder's entries, reached through
  // this subtree pointer of the entry `from`.
  void AddPaddingSlot(const std::string& folder, const std::string& from, Side side);
  // A second volume descriptor at another volume offset, with its own root.
  void AddDescriptor(uint64_t volume_offset, uint32_t root_sector, uint32_t root_size);
  // Cut or extend the image to this size, or cut this many bytes off its end.
  void SetImageSize(uint64_t size);
  void ShortenImage(uint64_t bytes);

  // Writes the image (sparse), replacing the file. Throws std::runtime_error.
  XdvdfsLayout Write(const std::filesystem::path& file) const;

  struct Node;

 private:
  Node& Walk(const std::vector<std::string>& components, bool create_last_as_folder);
  Node& Existing(const std::string& path);

  uint64_t volume_offset_;
  std::unique_ptr<Node> root_;
  std::vector<std::pair<uint64_t, std::pair<uint32_t, uint32_t>>> extra_descriptors_;
  std::optional<uint64_t> image_size_;
  uint64_t shorten_by_ = 0;
};

std::vector<std::string> SplitDiscPath(const std::string& path);

}  // namespace testkit
