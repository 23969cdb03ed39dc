/*
 * Builds the image in two rounds, because folder records hold block numbers that are known only
 * once everything has a place. The first round gives blocks to all folders and then to all files;
 * the second writes records and file data at those places. The descriptor, the terminator and the
 * optional cut come last. Overridden fields change what is recorded, not where the data lies.
 */
#include "tests/support/iso9660_writer.h"

#include <functional>
#include <map>

namespace testkit {
namespace {

constexpr uint32_t kBlock = 2048;

// Stores the value twice, little-endian and then big-endian: 18 becomes 12 00 00 00 00 00 00 12.
void Both32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out[at + i] = char(v >> (8 * i));
    out[at + 4 + i] = char(v >> (8 * (3 - i)));
  }
}

std::string Record(const std::string& name, uint32_t extent, uint32_t size, bool folder,
                   std::optional<uint8_t> name_length = std::nullopt) {
  // 33 fixed bytes plus the name, made even: a 1-byte name gives 34, a 7-byte name 40. The length
  // is stored in one byte, so a name can have at most 221 bytes.
  size_t length = 33 + name.size();
  if (length % 2) ++length;
  std::string r(length, '\0');
  r[0] = char(length);
  Both32(r, 2, extent);
  Both32(r, 10, size);
  r[25] = folder ? 2 : 0;
  r[28] = 1;  // volume sequence number
  r[32] = char(name_length.value_or(uint8_t(name.size())));
  r.replace(33, name.size(), name);
  return r;
}

uint32_t Blocks(uint64_t bytes) { return uint32_t((bytes + kBlock - 1) / kBlock); }

// The folder's records packed into blocks.
std::string FolderData(const std::vector<std::string>& records) {
  std::string data;
  for (const std::string& r : records) {
    const size_t used = data.size() % kBlock;
    // With 2030 bytes used, a 34-byte record would cross the block's end, so 18 zero bytes are
    // added first. A record that ends exactly at the boundary stays in the block.
    if (used && used + r.size() > kBlock) data.append(kBlock - used, '\0');
    data += r;
  }
  return data;
}

}  // namespace

IsoNode IsoFolder(std::string name, std::vector<IsoNode> children) {
  IsoNode n;
  n.name = std::move(name);
  n.folder = true;
  n.children = std::move(children);
  return n;
}

IsoNode IsoFile(std::string name, std::string data) {
  IsoNode n;
  n.name = std::move(name);
  n.data = std::move(data);
  return n;
}

std::string IsoImage(const IsoPlan& plan, uint32_t* root_block) {
  // Folder data length depends only on the record count and name lengths,
  // so lay out folders first (pre-order), then files.
  std::map<const IsoNode*, uint32_t> block, length;
  // Blocks 0 to 15 are the system area, 16 holds the volume descriptor and 17 the terminator, so
  // the root folder always gets block 18.
  uint32_t next = 18;
  std::function<void(const IsoNode&)> place_folders = [&](const IsoNode& folder) {
    std::vector<std::string> records = {Record(std::string(1, '\0'), 0, 0, true),
                                        Record(std::string(1, '\1'), 0, 0, true)};
    for (const IsoNode& c : folder.children) records.push_back(Record(c.name, 0, 0, c.folder));
    length[&folder] = uint32_t(FolderData(records).size());
    block[&folder] = next;
    next += Blocks(length[&folder]);
    for (const IsoNode& c : folder.children) {
      if (c.folder) place_folders(c);
    }
  };
  place_folders(plan.root);
  std::function<void(const IsoNode&)> place_files = [&](const IsoNode& folder) {
    for (const IsoNode& c : folder.children) {
      if (c.folder) {
        place_files(c);
      } else {
        block[&c] = next;
        length[&c] = uint32_t(c.data.size());
        // An empty file takes no block, so the next file gets the same block number.
        next += Blocks(c.data.size());
      }
    }
  };
  place_files(plan.root);

  std::string image(size_t(next) * kBlock, '\0');
  std::function<void(const IsoNode&, const IsoNode&)> write = [&](const IsoNode& folder, const IsoNode& parent) {
    std::vector<std::string> records = {
        Record(std::string(1, '\0'), block[&folder], length[&folder], true),
        Record(std::string(1, '\1'), block[&parent], length[&parent], true)};
    for (const IsoNode& c : folder.children) {
      // An override goes only into the record; the data is still written at the laid-out block
      // below.
      records.push_back(Record(c.name, c.extent.value_or(block[&c]), c.size.value_or(length[&c]), c.folder,
                               c.name_length));
    }
    const std::string data = FolderData(records);
    image.replace(size_t(block[&folder]) * kBlock, data.size(), data);
    for (const IsoNode& c : folder.children) {
      if (c.folder) {
        write(c, folder);
      } else {
        image.replace(size_t(block[&c]) * kBlock, c.data.size(), c.data);
      }
    }
  };
  // The root is its own parent, so both of its special records point to itself.
  write(plan.root, plan.root);

  std::string pvd(kBlock, '\0');
  pvd[0] = 1;
  pvd.replace(1, 5, "CD001");
  pvd[6] = 1;
  Both32(pvd, 80, next);  // volume space size
  const std::string root = Record(std::string(1, '\0'), plan.root_extent.value_or(block[&plan.root]),
                                  plan.root_size.value_or(length[&plan.root]), true);
  pvd.replace(156, 34, root.substr(0, 34));
  image.replace(16 * kBlock, kBlock, pvd);
  std::string terminator(kBlock, '\0');
  terminator[0] = char(255);
  terminator.replace(1, 5, "CD001");
  image.replace(17 * kBlock, kBlock, terminator);
  if (root_block) *root_block = block[&plan.root];
  // Cutting comes last, so the descriptor still gives the size of the whole image. A value above
  // the real size adds zero bytes instead.
  if (plan.cut_to) image.resize(size_t(plan.cut_to));
  return image;
}

}  // namespace testkit
