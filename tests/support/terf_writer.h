// Writes TERF logo libraries for tests, apart from the launcher's reader:
// chunks in any order (DIR1, DATA, COMP and others, any size), logo entries
// with their head fields, pixel streams encoded with literal runs and
// copies, and palettes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct TerfEntry {
  std::string stored;          // the bytes in DATA (a type-5 stream when compressed)
  uint32_t comp_type = 0;      // written into COMP
  uint32_t unpacked_size = 0;  // written into COMP
};

struct TerfChunk {
  std::string tag;                // "DIR1", "DATA" or "COMP" get their contents made
  std::string contents;           // for other tags: the bytes after the 8-byte chunk head
  std::optional<uint32_t> size;   // recorded size; default: the whole chunk
  bool raw = false;               // DIR1, DATA or COMP with `contents` as given
};

struct TerfLibrary {
  std::vector<TerfEntry> entries;       // entry i at index i
  std::optional<uint16_t> entry_count;  // default: entries.size()
  std::vector<TerfChunk> chunks = {{"DIR1"}, {"COMP"}, {"DATA"}};
  uint32_t first_chunk = 16;
};

std::string TerfFile(const TerfLibrary& library);

// A logo entry: a 56-byte head, `filler` bytes, the pixel stream, then the
// palette head (8 bytes before the palette offset) and the palette.
struct LogoEntry {
  uint16_t width = 128;
  uint16_t height = 128;
  std::string pixel_stream;     // as encoded, first byte included
  std::array<uint8_t, 64> palette{};  // red, green, blue, alpha per colour
  std::string filler;           // between the head and the pixel stream
};

std::string LogoEntryBytes(const LogoEntry& entry);

// A pixel stream of `packed` (8192 bytes of index pairs, or fewer): a
// leading byte, then literal runs and, with `copies`, copies of 4 to 127
// bytes from up to `window` bytes back (overlapping allowed).
std::string EncodePixelStream(const std::string& packed, bool copies, size_t window = 256);

// The record logos07.bin holds for `packed` pixels and a palette as stored.
std::string ExpectedLogoRecord(const std::string& packed, const std::array<uint8_t, 64>& palette);

}  // namespace testkit
