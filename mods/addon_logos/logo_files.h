// Readers of the three logo files the launcher writes into the addons
// folder (little-endian):
//   logos12.bin: "LG12", u32 count, count x {u32 id, 0x60060-byte XPR2 file}
//   logos09.bin: "LG09", u32 count, count x {u32 id, u32 kind, u32 size, size bytes}
//   logos07.bin: "LOGO", u32 count, count x {u32 id, 16384 index bytes, 64 palette bytes}
// A missing file, a wrong magic or a cut-short record gives no result for
// that record and the records after it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "mods/addon_logos/index_picture.h"

namespace mods {

constexpr uint32_t kLogos12EntryBytes = 0x60060;
constexpr size_t kMaxLogos09Entries = 512;
constexpr size_t kMaxLogos07Records = 1000;
constexpr uint32_t kLogos07IndexBytes = 128 * 128;
constexpr uint32_t kLogos07RecordBytes = kLogos07IndexBytes + kLogoPaletteBytes;  // 16448

struct Logos09Entry {
  uint32_t id = 0;
  uint32_t kind = 0;  // 1: a colour mask; otherwise a picture with alpha
  uint32_t size = 0;
  uint64_t offset = 0;  // of the picture bytes in the file
};

struct Logos07Record {
  uint32_t id = 0;
  std::vector<uint8_t> bytes;  // kLogos07RecordBytes: the indices, then the palette
  IndexPicture picture;        // made on first use
};

// The entry of `id` from logos12.bin in the addons folder (opened anew on
// every call), or empty.
std::vector<uint8_t> ReadLogos12Entry(uint32_t id);
std::vector<uint8_t> ReadLogos12EntryFrom(const std::filesystem::path& file, uint32_t id);

// The first 512 entries of logos09.bin that lie wholly inside the file,
// in file order; logs "game mods: %zu logos of Dravik KRL 09" when any.
std::vector<Logos09Entry> LoadLogos09Index();
std::vector<Logos09Entry> LoadLogos09IndexFrom(const std::filesystem::path& file);
// The index of the addons folder's logos09.bin, loaded on first use and
// kept for the life of the process.
const std::vector<Logos09Entry>& Logos09Index();
// The picture bytes of an entry, or empty when they can't be read.
std::vector<uint8_t> ReadLogos09Bytes(const std::filesystem::path& file, const Logos09Entry& entry);

// The first 1000 whole records of logos07.bin; logs "game mods: %zu logos
// of VOSK 07" (also for none).
std::vector<Logos07Record> LoadLogos07Records();
std::vector<Logos07Record> LoadLogos07RecordsFrom(const std::filesystem::path& file);

}  // namespace mods
