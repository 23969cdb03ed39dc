/*
 * Composes test data as in-memory strings, with numbers stored least significant byte first.
 * TerfFile lays the stored entries end to end, then writes the chunks in the order given, deriving
 * the DIR1 and COMP tables and the DATA body from the same entry list. LogoEntryBytes and
 * EncodePixelStream produce the bytes such an entry can store, and ExpectedLogoRecord works out
 * the converted result straight from the unencoded pixels.
 */
#include "tests/support/terf_writer.h"

#include <algorithm>

namespace testkit {
namespace {

void Le(std::string& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void LeAt(std::string& out, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string TerfFile(const TerfLibrary& library) {
  std::string blob;
  std::vector<uint32_t> offsets;
  // Offsets start at 8 because the chunk head comes first: entries of 10 and 6 bytes get offsets 8
  // and 18.
  for (const TerfEntry& e : library.entries) {
    offsets.push_back(uint32_t(8 + blob.size()));  // counted from the DATA chunk's start
    blob += e.stored;
  }
  // first_chunk must be at least 16, since the entry count goes to bytes 14 and 15.
  std::string out(library.first_chunk, '\0');
  out.replace(0, 4, "TERF");
  LeAt(out, 4, library.first_chunk, 4);
  LeAt(out, 14, library.entry_count.value_or(uint16_t(library.entries.size())), 2);
  for (const TerfChunk& chunk : library.chunks) {
    std::string contents = chunk.contents;
    if (!chunk.raw && (chunk.tag == "DIR1" || chunk.tag == "COMP")) {
      contents.clear();
      for (size_t i = 0; i < library.entries.size(); ++i) {
        const TerfEntry& e = library.entries[i];
        if (chunk.tag == "DIR1") {
          Le(contents, offsets[i], 4);
          Le(contents, e.stored.size(), 4);
        } else {
          Le(contents, e.comp_type, 4);
          Le(contents, e.unpacked_size, 4);
        }
      }
    } else if (!chunk.raw && chunk.tag == "DATA") {
      contents = blob;
    }
    std::string head = chunk.tag.substr(0, 4);
    head.resize(4, ' ');
    Le(head, chunk.size.value_or(uint32_t(8 + contents.size())), 4);
    out += head + contents;
  }
  return out;
}

std::string LogoEntryBytes(const LogoEntry& entry) {
  std::string out(56, '\0');
  out += entry.filler;
  const uint64_t stream_at = out.size();
  out += entry.pixel_stream;
  const uint64_t head_at = out.size();
  out += std::string(8, '\0');
  // The palette starts after the 4-byte offset about to be appended, hence the 4.
  const uint64_t palette_at = out.size() + 4;
  Le(out, palette_at, 4);
  out.append(reinterpret_cast<const char*>(entry.palette.data()), entry.palette.size());
  LeAt(out, 28, head_at, 4);
  LeAt(out, 40, entry.width, 2);
  LeAt(out, 42, entry.height, 2);
  LeAt(out, 48, entry.pixel_stream.size(), 4);
  LeAt(out, 52, stream_at, 4);
  return out;
}

std::string EncodePixelStream(const std::string& packed, bool copies, size_t window) {
  std::string out(1, '\x55');  // skipped by readers
  std::string literals;
  // A run byte has its high bit set and the length in the low 7 bits, so longer literals are split
  // at 127.
  auto flush = [&] {
    for (size_t at = 0; at < literals.size(); at += 127) {
      const size_t n = std::min<size_t>(127, literals.size() - at);
      out.push_back(char(0x80 | n));
      out += literals.substr(at, n);
    }
    literals.clear();
  };
  size_t at = 0;
  while (at < packed.size()) {
    size_t best = 0, best_distance = 0;
    if (copies) {
      for (size_t d = 1; d <= std::min(at, window); ++d) {
        size_t n = 0;
        while (n < 127 && at + n < packed.size() && packed[at + n] == packed[at + n - d]) ++n;
        if (n > best) {
          best = n;
          best_distance = d;
        }
      }
    }
    // A copy takes three bytes, so shorter matches stay literals. Eight 'A's become 55 81 41 07 01
    // 00: one literal, then seven bytes from distance 1.
    if (best >= 4) {
      flush();
      out.push_back(char(best));
      Le(out, best_distance, 2);
      at += best;
    } else {
      literals.push_back(packed[at++]);
    }
  }
  flush();
  return out;
}

std::string ExpectedLogoRecord(const std::string& packed, const std::array<uint8_t, 64>& palette) {
  std::string full = packed.substr(0, 8192);
  full.resize(8192, '\0');
  std::string out;
  for (unsigned char c : full) {
    // The low half comes first: 0x3A gives 10, then 3.
    out.push_back(char(c % 16));
    out.push_back(char(c / 16));
  }
  for (int k = 0; k < 16; ++k) {
    out.push_back(char(palette[4 * k]));
    out.push_back(char(palette[4 * k + 1]));
    out.push_back(char(palette[4 * k + 2]));
    // Alpha is doubled and capped: 127 gives 254, 128 and above give 255.
    out.push_back(char(palette[4 * k + 3] >= 128 ? 255 : palette[4 * k + 3] * 2));
  }
  return out;
}

}  // namespace testkit
