// The XDVDFS volume of an Xbox 360 disc image: volume descriptor, directory
// trees and the title id of default.xex. All offsets are computed in 64 bits
// and checked against the buffer or image they index.
#include "launcher/shell/disc/xbox_image.h"

#include <array>
#include <cstring>
#include <new>
#include <unordered_set>

#include "runtime/memory/guest_bytes.h"

namespace iso {
namespace {

// Where the console's disc layouts place the game volume, tried in order.
constexpr std::array<uint64_t, 4> kVolumeOffsets = {0, 0xFD90000, 0x2080000, 0x18300000};
constexpr uint64_t kSectorSize = 2048;
constexpr uint64_t kDescriptorOffset = 0x10000;  // sector 32 of the volume
constexpr char kVolumeMagic[] = "MICROSOFT*XBOX*MEDIA";
constexpr size_t kVolumeMagicSize = 20;

// A directory entry: u16 left, u16 right (in 4-byte units), u32 sector,
// u32 size, u8 attributes, u8 name length, then the name.
constexpr size_t kEntryFixedSize = 14;
constexpr uint16_t kPaddingSlot = 0xFFFF;
constexpr uint8_t kDirectoryAttribute = 0x10;
constexpr char kSystemUpdateFolder[] = "$SystemUpdate";

// Work charged for one directory: a read plus one unit per 64 bytes parsed;
// for one listed file: one unit per 32 bytes of its path, so that long paths
// repeated through shared folders cannot fill the memory either.
constexpr uint64_t kDirectoryReadWork = 16;
constexpr uint64_t kDirectoryBytesPerWork = 64;
constexpr uint64_t kPathBytesPerWork = 32;

constexpr uint32_t kXexExecutionInfoKey = 0x00040006;
constexpr uint64_t kXexHeaderCountOffset = 20;
constexpr uint64_t kXexHeaderTableOffset = 24;
constexpr uint64_t kXexMinimumSize = 64;

uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool XboxImage::Open(const std::filesystem::path& image, std::string& error,
                     FilesPastTheEnd past_the_end) {
  if (stream.is_open()) stream.close();
  files.clear();
  index_.clear();
  indexed_files_ = 0;
  linear_finds_ = 0;
  incomplete = false;
  past_the_end_ = past_the_end;
  volumeOffset = 0;
  work_ = 0;

  std::error_code ec;
  uintmax_t file_size = std::filesystem::file_size(image, ec);
  size = ec ? ~uint64_t{0} : uint64_t(file_size);
  stream.clear();
  stream.open(image, std::ios::in | std::ios::binary);
  if (ec || !stream.is_open()) {
    error = kCantBeRead;
    return false;
  }

  std::vector<uint8_t> descriptor;
  for (uint64_t base : kVolumeOffsets) {
    if (!ReadAt(base + kDescriptorOffset, descriptor, kSectorSize)) continue;
    if (std::memcmp(descriptor.data(), kVolumeMagic, kVolumeMagicSize) != 0) continue;
    volumeOffset = base;
    return WalkDirectory(LoadLE32(&descriptor[20]), LoadLE32(&descriptor[24]), "", 0, error);
  }
  error = kNotXboxImage;
  return false;
}

bool XboxImage::ReadAt(uint64_t offset, std::vector<uint8_t>& buffer, uint64_t want) {
  if (offset > size || want > size - offset) return false;
  buffer.resize(want);
  stream.clear();
  stream.seekg(std::streamoff(offset));
  if (want != 0) stream.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(want));
  return !stream.fail();
}

bool XboxImage::WalkDirectory(uint32_t sector, uint32_t dir_size, const std::string& prefix,
                              int depth, std::string& error) {
  if (dir_size == 0) return true;
  if (depth > kMaxDepth || dir_size > kMaxDirectorySize) {
    error = kDamagedOrIncomplete;
    return false;
  }
  work_ += kDirectoryReadWork + dir_size / kDirectoryBytesPerWork;
  if (work_ > kMaxWalkWork) {
    error = kDamaged;
    return false;
  }
  std::vector<uint8_t> dir;
  if (!ReadAt(volumeOffset + uint64_t(sector) * kSectorSize, dir, dir_size)) {
    error = kDamagedOrIncomplete;
    return false;
  }
  const uint64_t end = dir_size;

  // Entry offsets are multiples of 4 (the root entry is at 0); offsets at or
  // past the end fail at once, so only those inside need a visited mark.
  std::vector<bool> visited(dir_size / 4 + 1);
  std::unordered_set<std::string> names;  // case-folded names of this folder
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    const uint32_t v = stack.back();
    stack.pop_back();
    if (++work_ > kMaxWalkWork) {
      error = kDamaged;
      return false;
    }
    if (v < end) {
      if (visited[v / 4]) continue;
      visited[v / 4] = true;
    }
    if (uint64_t(v) + kEntryFixedSize > end) {
      if (v == 0 || v >= end) {
        error = kDamaged;
        return false;
      }
      continue;  // an entry start near the end whose fixed part does not fit
    }
    const uint8_t* entry = &dir[v];
    const uint16_t left = LoadLE16(entry);
    if (left == kPaddingSlot) continue;
    const uint8_t name_size = entry[13];
    if (uint64_t(v) + kEntryFixedSize + name_size > end) {
      error = kDamaged;
      return false;
    }
    std::string name(reinterpret_cast<const char*>(entry + kEntryFixedSize), name_size);
    if (!IsAllowedEntryName(name)) {
      error = kNameNotAllowed;
      return false;
    }
    const uint16_t right = LoadLE16(entry + 2);
    if (left != 0) stack.push_back(uint32_t(left) * 4);
    if (right != 0) stack.push_back(uint32_t(right) * 4);
    if (depth == 0 && name == kSystemUpdateFolder) continue;

    // Two names that differ only in letter case would be one file on the PC.
    if (!names.insert(FoldCase(name)).second) {
      error = kNameNotAllowed;
      return false;
    }
    const uint32_t entry_sector = LoadLE32(entry + 4);
    const uint32_t entry_size = LoadLE32(entry + 8);
    if (entry[12] & kDirectoryAttribute) {
      if (!WalkDirectory(entry_sector, entry_size, prefix + name + "/", depth + 1, error)) {
        return false;
      }
      continue;
    }
    const uint64_t offset = volumeOffset + uint64_t(entry_sector) * kSectorSize;
    if (offset > size || entry_size > size - offset) {
      if (past_the_end_ == FilesPastTheEnd::kRefuse) {
        error = kStillCopying;
        return false;
      }
      incomplete = true;
    }
    work_ += (prefix.size() + name.size()) / kPathBytesPerWork;
    if (work_ > kMaxWalkWork) {
      error = kDamaged;
      return false;
    }
    files.push_back(File{prefix + name, offset, entry_size});
    if (files.size() > kMaxFiles) {
      error = kDamaged;
      return false;
    }
  }
  return true;
}

const File* XboxImage::Find(const std::string& path) const {
  const std::string wanted = FoldCase(path);
  constexpr unsigned kLinearFinds = 8;
  if (indexed_files_ != files.size() || index_.empty()) {
    index_.clear();
    indexed_files_ = 0;
    if (++linear_finds_ > kLinearFinds && !files.empty()) {
      index_.reserve(files.size());
      for (size_t i = 0; i < files.size(); ++i) index_.emplace(FoldCase(files[i].path), i);
      indexed_files_ = files.size();
    }
  }
  if (indexed_files_ == files.size() && !index_.empty()) {
    const auto found = index_.find(wanted);
    return found == index_.end() ? nullptr : &files[found->second];
  }
  for (const File& file : files) {
    if (file.path.size() != wanted.size()) continue;
    size_t i = 0;
    while (i < wanted.size() && FoldCase(file.path[i]) == wanted[i]) ++i;
    if (i == wanted.size()) return &file;
  }
  return nullptr;
}

uint32_t XboxImage::TitleId(std::vector<uint8_t>* bytes) {
  const File* xex = Find("default.xex");
  if (!xex || xex->size < kXexMinimumSize || xex->size > kMaxTitleXexSize) return 0;
  std::vector<uint8_t> data;
  try {
    if (!ReadAt(xex->offset, data, xex->size)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (std::memcmp(data.data(), "XEX2", 4) != 0) return 0;

  const uint64_t length = data.size();
  const uint64_t count = LoadBE32(&data[kXexHeaderCountOffset]);
  uint32_t title = 0;
  for (uint64_t i = 0; i < count && kXexHeaderTableOffset + 8 * i + 8 <= length; ++i) {
    const uint8_t* header = &data[kXexHeaderTableOffset + 8 * i];
    if (LoadBE32(header) != kXexExecutionInfoKey) continue;
    const uint64_t record = LoadBE32(header + 4);
    if (record + 16 <= length) title = LoadBE32(&data[record + 12]);
  }
  if (bytes) *bytes = std::move(data);
  return title;
}

}  // namespace iso
