/*
 * Reads logo data out of three binary files that share one header, a four-byte magic and a count.
 * logos12.bin is scanned afresh for one id, and the records of logos07.bin are loaded whole.
 * logos09.bin takes two steps: an index of ids, sizes and offsets is built first, and the picture
 * bytes are fetched later through an index entry.
 */
#include "mods/addon_logos/logo_files.h"

#include <cstring>
#include <fstream>

#include "runtime/log/log.h"
#include "services/fs/guest_paths.h"

namespace mods {
namespace {

bool ReadU32(std::istream& in, uint32_t& v) {
  uint8_t b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  // The top byte is widened first, since as an int a value of 128 or more shifted by 24 would
  // reach the sign bit.
  v = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
  return true;
}

// Opens the file and reads its magic and count; false when either is missing
// or the magic is not `magic`.
bool OpenWithMagic(std::ifstream& in, const std::filesystem::path& file, const char magic[4],
                   uint32_t& count) {
  in.open(file, std::ios::binary);
  if (!in) return false;
  char m[4];
  if (!in.read(m, 4) || std::memcmp(m, magic, 4) != 0) return false;
  return ReadU32(in, count);
}

}  // namespace

std::vector<uint8_t> ReadLogos12EntryFrom(const std::filesystem::path& file, uint32_t id) {
  std::ifstream in;
  uint32_t count = 0;
  if (!OpenWithMagic(in, file, "LG12", count)) return {};
  // The count only limits the loop: when it promises more entries than the file has, a failed read
  // ends the search. The first entry with the id wins.
  for (uint32_t i = 0; i < count && in; ++i) {
    uint32_t entry = 0;
    if (!ReadU32(in, entry)) return {};
    if (entry == id) {
      std::vector<uint8_t> bytes(kLogos12EntryBytes);
      if (!in.read(reinterpret_cast<char*>(bytes.data()), kLogos12EntryBytes)) return {};
      return bytes;
    }
    in.seekg(kLogos12EntryBytes, std::ios::cur);
  }
  return {};
}

std::vector<uint8_t> ReadLogos12Entry(uint32_t id) { return ReadLogos12EntryFrom(AddonFilePath("logos12.bin"), id); }

std::vector<Logos09Entry> LoadLogos09IndexFrom(const std::filesystem::path& file) {
  std::vector<Logos09Entry> index;
  std::ifstream in;
  uint32_t count = 0;
  if (!OpenWithMagic(in, file, "LG09", count)) return index;
  std::error_code error;
  const uint64_t file_size = std::filesystem::file_size(file, error);
  if (error) return index;
  for (uint32_t i = 0; i < count && i < kMaxLogos09Entries && in; ++i) {
    Logos09Entry e;
    if (!ReadU32(in, e.id) || !ReadU32(in, e.kind) || !ReadU32(in, e.size)) break;
    const std::streamoff at = in.tellg();
    // tellg gives -1 on failure, which the cast to unsigned would turn into a huge offset.
    if (at < 0) break;
    // The first picture lies behind 8 header bytes and 12 record bytes, so at 20; if it is 3 bytes
    // long, the next one is at 20 + 3 + 12 = 35.
    e.offset = static_cast<uint64_t>(at);
    // A size running past the end of the file ends the index: the sizes come
    // from the file and are trusted no further than its length.
    if (e.offset + e.size > file_size) break;
    index.push_back(e);
    in.seekg(e.size, std::ios::cur);
  }
  if (!index.empty()) Log("game mods: %zu logos of Dravik KRL 09", index.size());
  return index;
}

std::vector<Logos09Entry> LoadLogos09Index() { return LoadLogos09IndexFrom(AddonFilePath("logos09.bin")); }

const std::vector<Logos09Entry>& Logos09Index() {
  static const std::vector<Logos09Entry> index = LoadLogos09Index();
  return index;
}

std::vector<uint8_t> ReadLogos09Bytes(const std::filesystem::path& file, const Logos09Entry& entry) {
  std::error_code error;
  const uint64_t file_size = std::filesystem::file_size(file, error);
  // The subtraction can't wrap once the offset is known to be within the file, and the test keeps
  // the buffer below from being larger than the file.
  if (error || entry.offset > file_size || entry.size > file_size - entry.offset) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> bytes(entry.size);
  in.seekg(static_cast<std::streamoff>(entry.offset));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), entry.size)) return {};
  return bytes;
}

std::vector<Logos07Record> LoadLogos07RecordsFrom(const std::filesystem::path& file) {
  std::vector<Logos07Record> records;
  std::ifstream in;
  uint32_t count = 0;
  if (OpenWithMagic(in, file, "LOGO", count)) {
    for (uint32_t i = 0; i < count && i < kMaxLogos07Records && in; ++i) {
      Logos07Record r;
      if (!ReadU32(in, r.id)) break;
      r.bytes.resize(kLogos07RecordBytes);
      if (!in.read(reinterpret_cast<char*>(r.bytes.data()), kLogos07RecordBytes)) break;
      // Added only after both reads succeed, so a cut-off record is left out.
      records.push_back(std::move(r));
    }
  }
  Log("game mods: %zu logos of VOSK 07", records.size());
  return records;
}

std::vector<Logos07Record> LoadLogos07Records() { return LoadLogos07RecordsFrom(AddonFilePath("logos07.bin")); }

}  // namespace mods
