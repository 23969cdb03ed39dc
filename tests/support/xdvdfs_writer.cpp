/*
 * Builds a disc image with an XDVDFS volume from a tree of nodes. The Add, Set, Aim and Link calls
 * only record wishes in that tree; Write turns them into bytes. A Layouter first gives sectors to
 * the directories, then to the files, and only then serializes the directories, because their
 * entries quote the sectors of both. The resulting chunks and pattern runs go into a sparse file,
 * cut or extended to the final size. Overrides for sizes, sectors and tree pointers let a test
 * describe volumes that contradict themselves.
 */
#include "tests/support/xdvdfs_writer.h"

#include "tests/support/sparse_file.h"


#include <algorithm>
#include <functional>
#include <stdexcept>

#include "tests/support/title_xex.h"

namespace testkit {

// A file or folder of the planned disc. An empty optional means that the layout picks the value
// itself.
struct XdvdfsWriter::Node {
  std::string name;
  bool folder = false;
  // A file.
  std::string head;
  uint64_t size = 0;
  // Applies to the bytes after `head`, up to `size`.
  Fill fill = Fill::kHole;
  std::optional<uint64_t> sector;
  // Changes only the size in the directory entry, not the data or the space kept for it.
  std::optional<uint64_t> listed_size;
  // A folder.
  std::vector<std::unique_ptr<Node>> children;
  std::optional<uint32_t> folder_size;
  // Path of the folder whose directory this entry shares; a link gets none of its own.
  std::optional<std::string> link_target;
  // Redirects one subtree pointer of the entry `from`. Names are looked up during Write, so they
  // may be added after the aim.
  struct Aim {
    std::string from;
    Side side;
    std::optional<std::string> to;  // an entry of the folder, or
    uint32_t byte_offset = 0;       // a raw offset
    bool padding_slot = false;
  };
  std::vector<Aim> aims;

  // Points into `children`; the nodes are allocated singly, so the pointers hold when that vector
  // grows.
  std::map<std::string, Node*> by_name;

  Node* Child(const std::string& child_name) const {
    auto it = by_name.find(child_name);
    return it == by_name.end() ? nullptr : it->second;
  }
  // Does not look for an existing child of that name; Walk checks before calling.
  Node& NewChild(const std::string& child_name) {
    children.push_back(std::make_unique<Node>());
    children.back()->name = child_name;
    by_name[child_name] = children.back().get();
    return *children.back();
  }
};

namespace {

constexpr uint64_t kSector = 2048;
// This is sector 32 of the volume, so directories can start at sector 33, right behind the
// descriptor.
constexpr uint64_t kDescriptorOffset = 0x10000;
constexpr uint64_t kFirstDirectorySector = 33;
constexpr uint32_t kPaddingSlotSize = 16;

// Rounds up: 0 bytes need no sector, 2048 need one and 2049 need two.
uint64_t SectorsFor(uint64_t bytes) { return (bytes + kSector - 1) / kSector; }

void PutLE16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v);
  b[at + 1] = char(v >> 8);
}
void PutLE32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// Folds ASCII letters only; other bytes keep their value, whatever the locale.
std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

std::string JoinPath(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "/" + name;
}

// One folder's directory as laid out.
struct Directory {
  // Belongs to the writer's tree, which must outlive the layout.
  const XdvdfsWriter::Node* node = nullptr;
  std::string path;
  std::vector<const XdvdfsWriter::Node*> entries;  // sorted
  // Indices into `entries`, -1 for no subtree.
  std::vector<int> left, right;
  std::vector<uint32_t> offset;
  uint32_t tree_bytes = 0;    // entries (and a padding slot) without the sector padding
  uint32_t padding_slot = 0;  // offset of the padding slot, if any
  // The size that parent entries and the descriptor state; it may be smaller or larger than the
  // real tree.
  uint32_t listed_size = 0;
  uint64_t region_bytes = 0;  // space kept in the image
  uint64_t sector = 0;
};

// A stretch of pattern bytes. It is kept as a range and generated during Write, so huge files need
// no memory here.
struct PatternRun {
  uint64_t image_offset;
  uint64_t file_position;
  uint64_t length;
};

// Holds the state of one Write. LayOutFolder, PlaceFiles and SerializeDirectories must run in this
// order, since each uses the sectors or indices set by the one before.
class Layouter {
 public:
  explicit Layouter(uint64_t volume_offset) : volume_offset_(volume_offset) {}

  void LayOutFolder(const XdvdfsWriter::Node& folder, const std::string& path) {
    Directory dir;
    dir.node = &folder;
    dir.path = path;
    for (const auto& c : folder.children) dir.entries.push_back(c.get());
    // Names are ordered without regard to case, and the raw bytes settle ties, so names that
    // differ only in case still have a fixed order.
    std::sort(dir.entries.begin(), dir.entries.end(), [](auto* a, auto* b) {
      std::string fa = Folded(a->name), fb = Folded(b->name);
      return fa != fb ? fa < fb : a->name < b->name;
    });
    const int count = int(dir.entries.size());
    dir.left.assign(count, -1);
    dir.right.assign(count, -1);
    dir.offset.assign(count, 0);
    // Builds a balanced search tree over the sorted range [lo, hi) and returns its top. Five
    // entries give top 2, with 1 and 4 below it, and 0 and 3 below those.
    std::function<int(int, int)> build = [&](int lo, int hi) -> int {
      if (lo >= hi) return -1;
      int mid = lo + (hi - lo) / 2;
      dir.left[mid] = build(lo, mid);
      dir.right[mid] = build(mid + 1, hi);
      return mid;
    };
    const int top = build(0, count);
    uint32_t at = 0;
    // Places a parent before its subtrees, so the top entry is at offset 0, where a search starts.
    // No child can have offset 0, which leaves that value free to mean "no subtree".
    std::function<void(int)> place = [&](int i) {
      if (i < 0) return;
      // 14 fixed bytes plus the name, rounded up to 4: "default.xex" takes 25 bytes and gets 28.
      uint32_t bytes = (14 + uint32_t(dir.entries[i]->name.size()) + 3) & ~3u;
      // An entry may not cross a sector boundary: 28 bytes at offset 2040 move to 2048, and the
      // gap keeps its 0xFF filling.
      if (at % kSector + bytes > kSector) at = uint32_t(SectorsFor(at) * kSector);
      // Subtree pointers count 4-byte units in 16 bits.
      if (at > 0xFFFF * 4) throw std::runtime_error("too many entries for one directory: " + path);
      dir.offset[i] = at;
      at += bytes;
      place(dir.left[i]);
      place(dir.right[i]);
    };
    place(top);
    for (const auto& aim : folder.aims) {
      // A folder gets one padding slot, shared by all aims that ask for it.
      if (aim.padding_slot) {
        dir.padding_slot = at;
        at += kPaddingSlotSize;
        break;
      }
    }
    dir.tree_bytes = at;
    const uint64_t padded = SectorsFor(at) * kSector;
    dir.listed_size = folder.folder_size ? *folder.folder_size : uint32_t(padded);
    // Space is kept for the larger of the real tree and the listed size, so an overstated size
    // does not run into the next directory. An empty folder without an override gets no sector and
    // lists 0, 0.
    dir.region_bytes = SectorsFor(std::max<uint64_t>(padded, dir.listed_size)) * kSector;
    if (dir.region_bytes != 0) {
      dir.sector = next_sector_;
      next_sector_ += dir.region_bytes / kSector;
    }
    index_[path] = directories_.size();
    directories_.push_back(std::move(dir));
    // The recursion grows directories_ and may move its elements, so a reference to this Directory
    // would not last. The loop holds iterators of `entries`, which stay valid when that vector is
    // moved.
    for (const auto* entry : directories_[index_[path]].entries) {
      if (entry->folder && !entry->link_target) LayOutFolder(*entry, JoinPath(path, entry->name));
    }
  }

  // Runs after the whole tree has been laid out, so file data follows the last directory. Files
  // take sectors in sorted order, folder by folder.
  void PlaceFiles(const XdvdfsWriter::Node& folder, const std::string& path) {
    for (const auto* entry : directories_[index_.at(path)].entries) {
      const std::string entry_path = JoinPath(path, entry->name);
      if (entry->folder) {
        if (!entry->link_target) PlaceFiles(*entry, entry_path);
        continue;
      }
      uint64_t sector = 0;
      // A fixed sector does not advance next_sector_, so such a file may overlap other data. An
      // empty file without one lists sector 0.
      if (entry->sector) {
        sector = *entry->sector;
      } else if (entry->size != 0) {
        sector = next_sector_;
        next_sector_ += SectorsFor(entry->size);
      }
      file_sectors_[entry] = sector;
      const uint64_t at = volume_offset_ + sector * kSector;
      layout_.file_offsets[entry_path] = at;
      if (!entry->head.empty()) Put(at, entry->head);
      if (entry->size > entry->head.size()) {
        const uint64_t rest = entry->size - entry->head.size();
        // For other fills nothing is recorded, and the range is simply left unwritten.
        if (entry->fill == Fill::kPattern) {
          // The pattern counts from the start of the file, head included, so its bytes do not
          // depend on where the file lies.
          patterns_.push_back({at + entry->head.size(), entry->head.size(), rest});
        }
      }
      natural_end_ = std::max(natural_end_, at + entry->size);
    }
  }

  void SerializeDirectories() {
    for (const Directory& dir : directories_) {
      const uint64_t at = volume_offset_ + dir.sector * kSector;
      layout_.folder_offsets[dir.path] = at;
      if (dir.region_bytes == 0) continue;
      // Unused bytes are 0xFF. Only the sectors of the real tree are written; space kept for a
      // larger listed size stays untouched.
      std::string bytes(SectorsFor(dir.tree_bytes) * kSector, '\xFF');
      for (size_t i = 0; i < dir.entries.size(); ++i) {
        const auto* e = dir.entries[i];
        const size_t v = dir.offset[i];
        PutLE16(bytes, v, dir.left[i] < 0 ? 0 : uint16_t(dir.offset[dir.left[i]] / 4));
        PutLE16(bytes, v + 2, dir.right[i] < 0 ? 0 : uint16_t(dir.offset[dir.right[i]] / 4));
        uint32_t sector = 0, size = 0;
        if (e->folder) {
          // A link copies the sector and size of its target. The target must be the exact path of
          // a real folder, not of another link, or at() throws.
          const Directory& sub = directories_[index_.at(
              e->link_target ? *e->link_target : JoinPath(dir.path, e->name))];
          sector = uint32_t(sub.sector);
          size = sub.listed_size;
        } else {
          sector = uint32_t(file_sectors_.at(e));
          size = uint32_t(e->listed_size ? *e->listed_size : e->size);
        }
        PutLE32(bytes, v + 4, sector);
        PutLE32(bytes, v + 8, size);
        bytes[v + 12] = e->folder ? 0x10 : 0x20;
        // The name length has one byte, which is why Walk refuses names above 255 bytes.
        bytes[v + 13] = char(e->name.size());
        bytes.replace(v + 14, e->name.size(), e->name);
      }
      // Aims come after the regular pointers and overwrite them; of two aims at the same pointer,
      // the later one wins.
      for (const auto& aim : dir.node->aims) {
        size_t from = FindEntry(dir, aim.from);
        uint32_t target = aim.padding_slot ? dir.padding_slot
                          : aim.to         ? dir.offset[FindEntry(dir, *aim.to)]
                                           : aim.byte_offset;
        // Pointers count 4-byte units, so byte offset 40 is stored as 10 and an offset that is no
        // multiple of 4 is rounded down.
        PutLE16(bytes, dir.offset[from] + (aim.side == Side::kLeft ? 0 : 2), uint16_t(target / 4));
      }
      Put(at, bytes);
    }
    // Kept space counts towards the image's end even where nothing was written.
    for (const Directory& dir : directories_) {
      natural_end_ =
          std::max(natural_end_, volume_offset_ + (dir.sector * kSector) + dir.region_bytes);
    }
  }

  // The root sector counts from the volume's start. The second magic ends exactly at the sector's
  // end: 0x7EC + 20 = 2048.
  void PutDescriptor(uint64_t volume_offset, uint32_t root_sector, uint32_t root_size) {
    std::string d(kSector, '\0');
    d.replace(0, 20, "MICROSOFT*XBOX*MEDIA");
    PutLE32(d, 20, root_sector);
    PutLE32(d, 24, root_size);
    d.replace(0x7EC, 20, "MICROSOFT*XBOX*MEDIA");
    Put(volume_offset + kDescriptorOffset, d);
    natural_end_ = std::max(natural_end_, volume_offset + kDescriptorOffset + kSector);
  }

  const Directory& Root() const { return directories_.front(); }
  XdvdfsLayout& layout() { return layout_; }
  const std::map<uint64_t, std::string>& chunks() const { return chunks_; }
  const std::vector<PatternRun>& patterns() const { return patterns_; }
  uint64_t natural_end() const { return natural_end_; }

 private:
  // Compares names exactly, case included, unlike the sort order.
  static size_t FindEntry(const Directory& dir, const std::string& name) {
    for (size_t i = 0; i < dir.entries.size(); ++i) {
      if (dir.entries[i]->name == name) return i;
    }
    throw std::runtime_error("no entry " + name + " in folder '" + dir.path + "'");
  }
  // A second chunk at the same offset replaces the first one, for example when two descriptors
  // share a volume offset.
  void Put(uint64_t at, const std::string& bytes) { chunks_[at] = bytes; }

  uint64_t volume_offset_;
  // Next free sector, counted from the volume's start; directories and then files draw from it.
  uint64_t next_sector_ = kFirstDirectorySector;
  std::vector<Directory> directories_;
  // Folder path to its index in directories_, with "" for the root. Indices hold when that vector
  // grows.
  std::map<std::string, size_t> index_;
  std::map<const XdvdfsWriter::Node*, uint64_t> file_sectors_;
  std::map<uint64_t, std::string> chunks_;
  std::vector<PatternRun> patterns_;
  uint64_t natural_end_ = 0;
  XdvdfsLayout layout_;
};

}  // namespace

// Mixes higher bits of the position into the byte, so that sectors differ from one another:
// position 0 gives 13, position 512 gives 180.
uint8_t PatternByte(uint64_t p) {
  return uint8_t((p ^ (p >> 9) ^ (p >> 19) ^ (p >> 32)) * 167u + 13u);
}

// An empty path gives no parts, which means the root. Doubled or trailing slashes give empty names
// rather than being dropped.
std::vector<std::string> SplitDiscPath(const std::string& path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

XdvdfsWriter::XdvdfsWriter(uint64_t volume_offset)
    : volume_offset_(volume_offset), root_(std::make_unique<Node>()) {
  root_->folder = true;
}

// Defined here, where Node is complete, as the unique_ptr needs for deleting it.
XdvdfsWriter::~XdvdfsWriter() = default;

// Follows the components from the root and creates missing folders on the way. The last one
// becomes a folder, new or existing, or else a new plain node that must not exist yet.
XdvdfsWriter::Node& XdvdfsWriter::Walk(const std::vector<std::string>& components,
                                       bool create_last_as_folder) {
  if (components.empty()) {
    if (create_last_as_folder) return *root_;
    throw std::runtime_error("a file needs a name");
  }
  Node* at = root_.get();
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    if (components[i].size() > 255) throw std::runtime_error("a disc name has at most 255 bytes");
    Node* child = at->Child(components[i]);
    if (last && !create_last_as_folder) {
      if (child) throw std::runtime_error("the disc already holds " + components[i]);
      return at->NewChild(components[i]);
    }
    if (!child) {
      child = &at->NewChild(components[i]);
      child->folder = true;
    } else if (!child->folder) {
      throw std::runtime_error(components[i] + " is a file, not a folder");
    }
    at = child;
  }
  return *at;
}

// Unlike Walk it creates nothing; an empty path yields the root.
XdvdfsWriter::Node& XdvdfsWriter::Existing(const std::string& path) {
  Node* at = root_.get();
  for (const auto& part : SplitDiscPath(path)) {
    at = at->Child(part);
    if (!at) throw std::runtime_error("no " + path + " on the disc");
  }
  return *at;
}

void XdvdfsWriter::AddFile(const std::string& path, std::string bytes) {
  AddFile(SplitDiscPath(path), std::move(bytes));
}

void XdvdfsWriter::AddFile(const std::vector<std::string>& components, std::string bytes) {
  Node& file = Walk(components, false);
  // The size is read before the bytes are moved away.
  file.size = bytes.size();
  file.head = std::move(bytes);
}

void XdvdfsWriter::AddSizedFile(const std::string& path, uint64_t size, Fill fill,
                                std::string head) {
  // Checked before Walk, so a refused file leaves no node behind.
  if (head.size() > size) throw std::runtime_error("the head is larger than the file");
  Node& file = Walk(SplitDiscPath(path), false);
  file.size = size;
  file.fill = fill;
  file.head = std::move(head);
}

void XdvdfsWriter::AddFolder(const std::string& path) { Walk(SplitDiscPath(path), true); }
void XdvdfsWriter::AddFolder(const std::vector<std::string>& components) { Walk(components, true); }

void XdvdfsWriter::AddDefaultXex(std::optional<uint32_t> title_id) {
  AddFile("default.xex", MakeTitleXex(title_id));
}

void XdvdfsWriter::PlaceAtSector(const std::string& path, uint64_t sector) {
  // Directory entries store the sector in 32 bits.
  if (sector > 0xFFFFFFFFu) throw std::runtime_error("sectors are 32-bit");
  Existing(path).sector = sector;
}

void XdvdfsWriter::SetListedSize(const std::string& path, uint64_t size) {
  Existing(path).listed_size = size;
}

void XdvdfsWriter::SetFolderSize(const std::string& folder, uint32_t size) {
  Node& node = folder.empty() ? *root_ : Existing(folder);
  node.folder_size = size;
}

void XdvdfsWriter::LinkFolder(const std::string& path, const std::string& target) {
  // Created like a file so that an existing name is refused, then turned into a folder. The target
  // is looked up only during Write, so it may be added later.
  Node& link = Walk(SplitDiscPath(path), false);
  link.folder = true;
  link.link_target = target;
}

void XdvdfsWriter::AimPointer(const std::string& folder, const std::string& from, Side side,
                              const std::string& to) {
  Node& node = folder.empty() ? *root_ : Existing(folder);
  node.aims.push_back({from, side, to, 0, false});
}

void XdvdfsWriter::AimPointerAt(const std::string& folder, const std::string& from, Side side,
                                uint32_t byte_offset) {
  Node& node = folder.empty() ? *root_ : Existing(folder);
  node.aims.push_back({from, side, std::nullopt, byte_offset, false});
}

void XdvdfsWriter::AddPaddingSlot(const std::string& folder, const std::string& from, Side side) {
  Node& node = folder.empty() ? *root_ : Existing(folder);
  node.aims.push_back({from, side, std::nullopt, 0, true});
}

void XdvdfsWriter::AddDescriptor(uint64_t volume_offset, uint32_t root_sector, uint32_t root_size) {
  extra_descriptors_.push_back({volume_offset, {root_sector, root_size}});
}

void XdvdfsWriter::SetImageSize(uint64_t size) { image_size_ = size; }
void XdvdfsWriter::ShortenImage(uint64_t bytes) { shorten_by_ = bytes; }

// Leaves the plan unchanged, so further calls can write the same disc again. Wrong names in aims
// or links show up here as exceptions.
XdvdfsLayout XdvdfsWriter::Write(const std::filesystem::path& file) const {
  Layouter lay(volume_offset_);
  lay.LayOutFolder(*root_, "");
  lay.PlaceFiles(*root_, "");
  lay.SerializeDirectories();
  lay.PutDescriptor(volume_offset_, uint32_t(lay.Root().sector), lay.Root().listed_size);
  // Extra descriptors come after the main one, so one at the same volume offset replaces it.
  for (const auto& [offset, root] : extra_descriptors_)
    lay.PutDescriptor(offset, root.first, root.second);

  const uint64_t natural = lay.natural_end();
  // A size from SetImageSize wins over ShortenImage, and shortening stops at 0 instead of wrapping
  // round.
  const uint64_t end = image_size_ ? *image_size_ : natural - std::min(natural, shorten_by_);
  SparseFile image(file, "the disc image");
  // Chunks go out in rising offset order, so where two overlap the later start wins. Those past
  // the end are dropped, and one that crosses it is cut.
  for (const auto& [at, bytes] : lay.chunks()) {
    if (at >= end) continue;
    image.WriteAt(at, bytes.data(), size_t(std::min<uint64_t>(bytes.size(), end - at)));
  }
  std::string block;
  for (const PatternRun& run : lay.patterns()) {
    for (uint64_t done = 0; done < run.length && run.image_offset + done < end;) {
      // Pieces of at most 4 MiB bound the buffer, and the last one stops at the run's or the
      // image's end, whichever comes first.
      const uint64_t piece =
          std::min<uint64_t>({run.length - done, 4u << 20, end - run.image_offset - done});
      block.resize(piece);
      for (uint64_t i = 0; i < piece; ++i)
        block[i] = char(PatternByte(run.file_position + done + i));
      image.WriteAt(run.image_offset + done, block.data(), block.size());
      done += piece;
    }
  }
  // The last write may end before `end`, after a hole or with a larger chosen size, so the size is
  // set explicitly.
  image.SetSize(end);
  XdvdfsLayout layout = lay.layout();
  layout.image_size = end;
  return layout;
}

}  // namespace testkit
