/*
 * Builds XEX2 files, the PE images they carry and small big-endian ELF files as byte vectors.
 * WriteXex first has StoreImage turn the image into stored bytes plus the record that describes
 * them, because that record becomes an optional header; it then lays out the header table, its
 * records, the security block and the image data in that order, filling in offsets once they are
 * known. MakeModuleXex runs the whole path from a blank PE image through patched words to a
 * finished file, and WriteXexFile puts the result on disk.
 */
#include "tests/support/xex_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "runtime/memory/guest_bytes.h"
#include "runtime/image/xex_sha1.h"

namespace testkit {
namespace {

// Grows the vector with zeros when the field lies past its end, so a record can start empty and
// skipped bytes read as zero: Put32 at 0 and then Put16 at 6 gives 8 bytes with 4 and 5 zero.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  if (out.size() < at + 4) out.resize(at + 4);
  StoreBE32(out.data() + at, v);
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  if (out.size() < at + 2) out.resize(at + 2);
  StoreBE16(out.data() + at, v);
}
// Unlike Put32 this never grows the vector; the caller must have room for at + 4 bytes.
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
size_t Align(size_t v, size_t a) { return (v + a - 1) / a * a; }

// LZX bit output: bits most significant first, gathered in 16-bit words
// that are stored little-endian.
class LzxBits {
 public:
  explicit LzxBits(std::vector<uint8_t>& out) : out_(out) {}
  // Takes the low `count` bits of the value, highest first. Bits left in a half-filled word reach
  // the output only once later bits complete it, so a block header must end with
  // AlignForStoredBlock before raw bytes are appended.
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      word_ = static_cast<uint16_t>((word_ << 1) | ((value >> i) & 1));
      if (++used_ == 16) Flush();
    }
  }
  // Uncompressed blocks start on a 16-bit boundary; when the header already
  // ends on one, the decoder still skips a whole 16-bit word.
  void AlignForStoredBlock() {
    // The first block's header is 1 + 3 + 24 = 28 bits and leaves 12 in the word, so 4 are padded;
    // later headers have 27 bits and get 5.
    if (used_ == 0) {
      Put(0, 16);
    } else {
      Put(0, 16 - used_);
    }
  }

 private:
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    word_ = 0;
    used_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint16_t word_ = 0;
  int used_ = 0;
};

// Splits the image into consecutive pairs of data bytes and following zero bytes that together
// cover it exactly. Zero runs under 64 bytes stay inside the data: 100 data bytes, 10 zeros, 20
// data bytes and 200 zeros give the single pair (130, 200). An image that starts with a long zero
// run gets a first pair with 0 data bytes, and an empty image gets no pairs.
std::vector<std::pair<uint32_t, uint32_t>> ZeroRunBlocks(const std::vector<uint8_t>& image) {
  constexpr size_t kMinRun = 64;
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  size_t at = 0;
  while (at < image.size()) {
    size_t data_end = at;
    size_t zero_end = at;
    for (;;) {
      while (data_end < image.size() && image[data_end] != 0) ++data_end;
      zero_end = data_end;
      while (zero_end < image.size() && image[zero_end] == 0) ++zero_end;
      // A run that reaches the end of the image closes the pair whatever its length, which also
      // ends the loop.
      if (zero_end - data_end >= kMinRun || zero_end == image.size()) break;
      data_end = zero_end;
    }
    blocks.emplace_back(static_cast<uint32_t>(data_end - at),
                        static_cast<uint32_t>(zero_end - data_end));
    at = zero_end;
  }
  return blocks;
}

struct StoredImage {
  std::vector<uint8_t> info;  // file format info record
  std::vector<uint8_t> data;  // bytes from the header size offset on
};

// The info record starts with its own size, and the 16-bit field at 6 tells which of the three
// storage forms the data uses, so record and data must come from the same call.
StoredImage StoreImage(const XexOptions& o, const std::vector<uint8_t>& image) {
  StoredImage s;
  switch (o.compression) {
    case XexCompression::kPlain:
      Put32(s.info, 0, 8);
      Put16(s.info, 6, 0);
      s.data = image;
      break;
    case XexCompression::kBasic: {
      auto blocks = o.basic_blocks.empty() ? ZeroRunBlocks(image) : o.basic_blocks;
      // 8 bytes of head plus 8 per pair: three pairs make 32.
      Put32(s.info, 0, static_cast<uint32_t>(8 * (blocks.size() + 1)));
      Put16(s.info, 6, 1);
      size_t at = 0;
      for (size_t i = 0; i < blocks.size(); ++i) {
        Put32(s.info, 8 + 8 * i, blocks[i].first);
        Put32(s.info, 12 + 8 * i, blocks[i].second);
        // Pairs given by the caller need not fit the image. They are listed unchanged, but only
        // bytes that exist are copied; the zero part of a pair is skipped, never stored.
        const size_t end = std::min(image.size(), at + blocks[i].first);
        if (at < end) s.data.insert(s.data.end(), image.begin() + at, image.begin() + end);
        at += blocks[i].first + blocks[i].second;
      }
      break;
    }
    case XexCompression::kLzx: {
      const std::vector<uint8_t> stream = LzxStoredStream(image);
      // Chunks of the stream, then chain blocks of a few chunks each.
      std::vector<std::vector<uint8_t>> bodies;
      for (size_t at = 0; at < stream.size();) {
        std::vector<uint8_t> body;
        // Chunk size and chunks per block must both be above zero, or `at` would not advance. The
        // size must also fit the two length bytes before each chunk. With 0x8000-byte chunks, two
        // per block, a stream of 70000 bytes gives one body of two full chunks and one body with
        // the last 4464 bytes.
        for (uint32_t c = 0; c < o.lzx_chunks_per_block && at < stream.size(); ++c) {
          const size_t n = std::min<size_t>(o.lzx_chunk_size, stream.size() - at);
          body.push_back(static_cast<uint8_t>(n >> 8));
          body.push_back(static_cast<uint8_t>(n));
          body.insert(body.end(), stream.begin() + at, stream.begin() + at + n);
          at += n;
        }
        // A chunk length of zero ends the block.
        body.push_back(0);
        body.push_back(0);
        bodies.push_back(std::move(body));
      }
      // Each block starts with the descriptor of the next one, so the
      // blocks are made from the last to the first.
      std::vector<std::vector<uint8_t>> blocks(bodies.size());
      std::vector<uint8_t> next(24, 0);  // the chain's end
      // The digest covers the whole block, including the descriptor of the next one at its start,
      // so a block must be final before it is hashed. A descriptor is 4 bytes of size and 20 of
      // SHA-1; after the loop `next` describes the first block.
      for (size_t i = bodies.size(); i-- > 0;) {
        blocks[i] = next;
        blocks[i].insert(blocks[i].end(), bodies[i].begin(), bodies[i].end());
        next.assign(24, 0);
        Put32(next, 0, static_cast<uint32_t>(blocks[i].size()));
        auto digest = sha1::SHA1::Of(blocks[i].data(), blocks[i].size());
        std::memcpy(next.data() + 4, digest.data(), digest.size());
      }
      // 12 bytes of fixed fields plus the 24-byte descriptor appended below.
      Put32(s.info, 0, 36);
      Put16(s.info, 6, 2);
      Put32(s.info, 8, o.lzx_window_size);
      s.info.insert(s.info.end(), next.begin(), next.end());  // first block's descriptor
      for (auto& b : blocks) s.data.insert(s.data.end(), b.begin(), b.end());
      break;
    }
  }
  return s;
}

// Lays out a 12-byte head, the name table, then one entry per library of 40 bytes plus 4 for each
// record address. An entry refers to its name by position, so names and entries must keep the same
// order.
std::vector<uint8_t> ImportRecord(const std::vector<XexImportLibrarySpec>& libraries) {
  std::vector<uint8_t> names;
  for (const auto& l : libraries) {
    const size_t at = names.size();
    // Rounds up to a multiple of 4 with at least one terminating zero: 7 characters take 8 bytes,
    // 8 characters take 12.
    names.resize(at + (l.name.size() & ~size_t{3}) + 4, 0);
    std::memcpy(names.data() + at, l.name.data(), l.name.size());
  }
  std::vector<uint8_t> r(12, 0);
  Put32(r, 4, static_cast<uint32_t>(names.size()));
  Put32(r, 8, static_cast<uint32_t>(libraries.size()));
  r.insert(r.end(), names.begin(), names.end());
  for (size_t i = 0; i < libraries.size(); ++i) {
    const size_t at = r.size();
    const auto& records = libraries[i].record_addresses;
    r.resize(at + 40 + 4 * records.size(), 0);
    Put32(r, at, static_cast<uint32_t>(40 + 4 * records.size()));
    Put16(r, at + 36, static_cast<uint16_t>(i));
    Put16(r, at + 38, static_cast<uint16_t>(records.size()));
    for (size_t k = 0; k < records.size(); ++k) Put32(r, at + 40 + 4 * k, records[k]);
  }
  // The total size is known only after the last library is appended.
  Put32(r, 0, static_cast<uint32_t>(r.size()));
  return r;
}

}  // namespace

// Wraps the data in uncompressed LZX blocks of at most 65536 bytes, so the output is slightly
// larger than the input. 70000 bytes become blocks of 65536 and 4464; empty input still yields one
// block of length 0.
std::vector<uint8_t> LzxStoredStream(const std::vector<uint8_t>& data) {
  constexpr size_t kMaxBlock = 0x10000;
  std::vector<uint8_t> out;
  size_t at = 0;
  bool first = true;
  do {
    const size_t n = std::min(kMaxBlock, data.size() - at);
    // A fresh bit writer per block loses nothing, since the previous header was padded to a whole
    // word and the raw bytes went straight to `out`.
    LzxBits bits(out);
    if (first) bits.Put(0, 1);  // no x86 call translation
    first = false;
    bits.Put(3, 3);  // uncompressed block
    bits.Put(static_cast<uint32_t>(n), 24);
    bits.AlignForStoredBlock();
    for (int r = 0; r < 3; ++r) {  // R0, R1, R2 little-endian
      const uint8_t one[4] = {1, 0, 0, 0};
      out.insert(out.end(), one, one + 4);
    }
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    // Keeps the stream on 16-bit units. Only the last block can be odd, and its listed length
    // leaves out this byte.
    if (n & 1) out.push_back(0);
    at += n;
  } while (at < data.size());
  return out;
}

// Makes an image laid out as in memory, with section addresses equal to offsets. Only the header
// fields set here are filled; everything else stays zero, including section contents. Without
// sections, one .text covers all beyond 0x1000, if there is anything beyond it.
std::vector<uint8_t> MakePeImage(uint32_t image_size, const std::vector<XexSectionSpec>& sections) {
  std::vector<XexSectionSpec> list = sections;
  if (list.empty() && image_size > 0x1000) list.push_back({".text", 0x1000, image_size - 0x1000});
  constexpr size_t kPe = 0x80;
  // 248 is the 4-byte signature, the 20-byte file header and the 224-byte PE32 optional header;
  // the 40-byte section headers follow, so one section needs 416 bytes in all.
  const size_t needed = kPe + 248 + 40 * list.size();
  if (image_size < needed) throw std::invalid_argument("image too small for its PE header");
  std::vector<uint8_t> image(image_size, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutLe32(image, 60, kPe);
  std::memcpy(image.data() + kPe, "PE\0\0", 4);
  image[kPe + 4] = 0xF2;  // machine 0x01F2, little-endian
  image[kPe + 5] = 0x01;
  image[kPe + 6] = static_cast<uint8_t>(list.size());
  image[kPe + 7] = static_cast<uint8_t>(list.size() >> 8);
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t at = kPe + 248 + 40 * i;
    // Longer names are cut; a name of exactly 8 characters has no terminating zero.
    std::memcpy(image.data() + at, list[i].name.data(), std::min<size_t>(8, list[i].name.size()));
    PutLe32(image, at + 8, list[i].virtual_size);
    PutLe32(image, at + 12, list[i].virtual_address);
  }
  return image;
}

// Stores a big-endian word, while the PE header fields are little-endian. With base 0x82000000,
// address 0x82000010 lands at offset 16.
void PutImageWord(std::vector<uint8_t>& image, uint32_t base, uint32_t address, uint32_t word) {
  const size_t at = static_cast<size_t>(address) - base;
  // An address below the base is tested by itself because the subtraction above would wrap to a
  // huge offset.
  if (address < base || at + 4 > image.size()) throw std::out_of_range("address outside the image");
  StoreBE32(image.data() + at, word);
}

std::vector<uint8_t> WriteXex(const XexOptions& o, const std::vector<uint8_t>& image) {
  if (image.size() != o.image_size) throw std::invalid_argument("image size differs from options");
  const StoredImage stored = StoreImage(o, image);

  // Optional headers: {key, value}; records are placed after the table.
  struct Header {
    uint32_t key;
    uint32_t value;
    std::vector<uint8_t> record;  // non-empty: value is the record's offset
  };
  // The key's low byte tells how its value is read: 0x00 or 0x01 is the value itself, 0xFF an
  // offset to a record that begins with its size, another number an offset to a record of that
  // many 32-bit words. Hence 16 bytes for 0x04 and 24 for 0x06 below.
  std::vector<Header> headers;
  headers.push_back({0x000003FF, 0, stored.info});
  if (!o.import_libraries.empty())
    headers.push_back({0x000103FF, 0, ImportRecord(o.import_libraries)});
  if (o.base_in_header) headers.push_back({0x00010201, o.image_base, {}});
  if (o.entry_point) headers.push_back({0x00010100, *o.entry_point, {}});
  if (o.stack_size) headers.push_back({0x00020200, *o.stack_size, {}});
  if (o.system_flags) headers.push_back({0x00030000, *o.system_flags, {}});
  if (o.tls) {
    std::vector<uint8_t> r(16, 0);
    Put32(r, 0, o.tls->slot_count);
    Put32(r, 4, o.tls->raw_data_address);
    Put32(r, 8, o.tls->data_size);
    Put32(r, 12, o.tls->raw_data_size);
    headers.push_back({0x00020104, 0, r});
  }
  if (o.title_id) {
    std::vector<uint8_t> r(24, 0);
    Put32(r, 12, *o.title_id);
    headers.push_back({0x00040006, 0, r});
  }
  // Values are written as given, even for keys that would normally hold an offset.
  for (const auto& [key, value] : o.extra_headers) headers.push_back({key, value, {}});

  // The table's size fixes where records start, so every header must be in the list by now. Two
  // headers end the table at 40, and the first record goes there.
  std::vector<uint8_t> file(24 + 8 * headers.size(), 0);
  std::memcpy(file.data(), "XEX2", 4);
  for (Header& h : headers) {
    if (h.record.empty()) continue;
    const size_t at = Align(file.size(), 8);
    file.resize(at, 0);
    h.value = static_cast<uint32_t>(at);
    file.insert(file.end(), h.record.begin(), h.record.end());
  }
  for (size_t i = 0; i < headers.size(); ++i) {
    Put32(file, 24 + 8 * i, headers[i].key);
    Put32(file, 28 + 8 * i, headers[i].value);
  }
  Put32(file, 20, static_cast<uint32_t>(headers.size()));

  const size_t security = Align(file.size(), 16);
  file.resize(security + 0x200, 0);
  Put32(file, security + 0, 0x200);
  Put32(file, security + 4, o.image_size);
  // Without an override this repeats the image base; with one, the two addresses can differ.
  Put32(file, security + 0x110, o.security_load_address.value_or(o.image_base));
  Put32(file, security + 0x160, o.export_table);
  Put32(file, 16, static_cast<uint32_t>(security));

  // Image data starts on the next 0x1000 boundary, and the word at 8 holds that offset.
  const size_t data_at = Align(file.size(), 0x1000);
  file.resize(data_at, 0);
  Put32(file, 8, static_cast<uint32_t>(data_at));
  file.insert(file.end(), stored.data.begin(), stored.data.end());
  return file;
}

// Writes beside the target and renames afterwards, so a failed write throws while the old file is
// still in place.
void WriteXexFile(const std::filesystem::path& path, const XexOptions& options,
                  const std::vector<uint8_t>& image) {
  const std::vector<uint8_t> bytes = WriteXex(options, image);
  std::filesystem::path side = path;
  side += L".part";
  {
    // The inner scope closes the stream before the rename, which Windows may refuse for an open
    // file. A failed open also shows up in the check after the write.
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("can't write " + path.string());
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::filesystem::rename(side, path);
}

// An `image_size` of zero means the size from `bounds`. Words are applied in order after the PE
// header is made, so a later one wins at the same address, and one outside the image throws
// std::out_of_range.
std::vector<uint8_t> MakeModuleXex(const ModuleBounds& bounds, uint32_t entry,
                                   const std::vector<XexImportLibrarySpec>& libraries,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& words,
                                   uint32_t image_size) {
  XexOptions o;
  o.image_base = bounds.image_base;
  o.image_size = image_size ? image_size : bounds.image_size;
  o.entry_point = entry;
  o.compression = XexCompression::kBasic;
  o.import_libraries = libraries;
  std::vector<uint8_t> image = MakePeImage(o.image_size);
  for (const auto& [address, value] : words) PutImageWord(image, o.image_base, address, value);
  return WriteXex(o, image);
}

// The single segment starts at file offset 0 and spans the whole file, so the headers are loaded
// too: with address 0x1000, file byte 0x54 lands at 0x1054. `entry` is stored unchecked.
std::vector<uint8_t> MakeElf(uint32_t length, uint32_t address, uint32_t entry) {
  if (length < 0x34 + 32) throw std::invalid_argument("ELF file too short");
  std::vector<uint8_t> f(length, 0);
  f[0] = 0x7F;
  f[1] = 'E';
  f[2] = 'L';
  f[3] = 'F';
  f[4] = 1;  // 32-bit
  f[5] = 2;  // big-endian
  f[6] = 1;
  StoreBE16(f.data() + 16, 2);   // executable
  StoreBE16(f.data() + 18, 20);  // PowerPC
  StoreBE32(f.data() + 24, entry);
  StoreBE32(f.data() + 28, 0x34);  // program headers right after the ELF header
  StoreBE16(f.data() + 42, 32);
  StoreBE16(f.data() + 44, 1);
  StoreBE32(f.data() + 0x34, 1);  // loadable
  StoreBE32(f.data() + 0x34 + 8, address);
  // File size and memory size are equal, so no zero-filled tail follows the segment.
  StoreBE32(f.data() + 0x34 + 16, length);
  StoreBE32(f.data() + 0x34 + 20, length);
  return f;
}

}  // namespace testkit
