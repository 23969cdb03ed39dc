// XEX2 containers: the image stored plain, basic-compressed (data and zero
// runs) or LZX-compressed (a SHA-1-checked block chain of chunks), then the
// PE section table and the import records. A file whose fields point outside
// it, or whose image would not fit the declared image size, is refused with
// an empty image.
#include <cstring>
#include <new>
#include <set>

#include "runtime/memory/guest_bytes.h"
#include "runtime/image/xex_header.h"
#include "runtime/image/xex_image.h"
#include "runtime/image/xex_lzx.h"
#include "runtime/image/xex_sha1.h"

namespace {

constexpr size_t kDescriptorSize = 24;  // {u32 block size, 20-byte SHA-1}
constexpr size_t kPeHeaderPointer = 60;
constexpr size_t kPeSectionCount = 6;
constexpr size_t kPeSectionTable = 248;
constexpr size_t kPeSectionSize = 40;
constexpr uint64_t kGuestSpace = 0x100000000ull;

bool CopyPlain(const uint8_t* file, size_t length, uint64_t data_at, std::vector<uint8_t>& out) {
  if (!RangeInside(data_at, out.size(), length)) return false;
  std::memcpy(out.data(), file + data_at, out.size());
  return true;
}

// Blocks {data size, zero size}: data copied from the file in order, then
// that many zero bytes. The blocks must fit the image; a shorter total
// leaves the rest of the image zero.
bool ExpandBasic(const uint8_t* file, size_t length, uint64_t info_at, uint64_t data_at,
                 std::vector<uint8_t>& out) {
  const uint64_t record_size = LoadBE32(file + info_at);
  const uint64_t blocks = record_size / 8 > 0 ? record_size / 8 - 1 : 0;
  if (!RangeInside(info_at + 8, 8 * blocks, length)) return false;
  uint64_t in = data_at;
  uint64_t at = 0;
  for (uint64_t i = 0; i < blocks; ++i) {
    const uint64_t data_size = LoadBE32(file + info_at + 8 + 8 * i);
    const uint64_t zero_size = LoadBE32(file + info_at + 12 + 8 * i);
    if (!RangeInside(in, data_size, length)) return false;
    if (!RangeInside(at, data_size, out.size())) return false;
    std::memcpy(out.data() + at, file + in, data_size);
    in += data_size;
    at += data_size;
    if (!RangeInside(at, zero_size, out.size())) return false;
    at += zero_size;  // the buffer is already zero
  }
  return true;
}

// Walks the block chain, checks each block's SHA-1 against its descriptor
// and gathers the chunks into one LZX stream.
bool GatherLzxStream(const uint8_t* file, size_t length, uint64_t info_at, uint64_t data_at,
                     std::vector<uint8_t>& stream) {
  if (!RangeInside(info_at, 12 + kDescriptorSize, length)) return false;
  const uint8_t* descriptor = file + info_at + 12;
  uint64_t at = data_at;
  for (;;) {
    const uint64_t block_size = LoadBE32(descriptor);
    if (block_size == 0) break;
    if (block_size < kDescriptorSize || !RangeInside(at, block_size, length)) return false;
    const uint8_t* block = file + at;
    const sha1::SHA1::Digest digest = sha1::SHA1::Of(block, static_cast<size_t>(block_size));
    if (std::memcmp(digest.data(), descriptor + 4, digest.size()) != 0) return false;
    uint64_t pos = kDescriptorSize;
    bool first = true;
    bool chain_ends = false;
    for (;;) {
      if (!RangeInside(pos, 2, block_size)) return false;
      const uint64_t chunk = LoadBE16(block + pos);
      pos += 2;
      if (chunk == 0) {
        chain_ends = first;
        break;
      }
      if (!RangeInside(pos, chunk, block_size)) return false;
      stream.insert(stream.end(), block + pos, block + pos + chunk);
      pos += chunk;
      first = false;
    }
    if (chain_ends) break;
    descriptor = block;
    at += block_size;
  }
  return true;
}

// The most bytes an LZX stream of `stream_bytes` bytes can decode to: a
// match (at most 257 bytes) costs at least two bits (a main and a length
// symbol), so a byte of stream gives at most 4 * 257 bytes; twice that, and
// one frame, leave room for any real encoder.
uint64_t LzxLargestOutput(uint64_t stream_bytes) { return stream_bytes * 8 * 257 + 0x8000; }

// The PE section table inside the image (little-endian, as PE is).
bool AddPeSections(ParsedImage& image) {
  const uint64_t size = image.bytes.size();
  const uint8_t* p = image.bytes.data();
  auto le32 = [p](uint64_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  };
  if (!RangeInside(kPeHeaderPointer, 4, size)) return false;
  const uint64_t pe = le32(kPeHeaderPointer);
  if (!RangeInside(pe + kPeSectionCount, 2, size)) return false;
  const uint64_t count = uint64_t(p[pe + kPeSectionCount]) | uint64_t(p[pe + kPeSectionCount + 1])
                                                                 << 8;
  const uint64_t table = pe + kPeSectionTable;
  if (!RangeInside(table, kPeSectionSize * count, size)) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = table + kPeSectionSize * i;
    const char* name = reinterpret_cast<const char*>(p + at);
    const uint64_t virtual_size = le32(at + 8);
    const uint64_t virtual_address = le32(at + 12);
    if (virtual_address >= size) continue;  // nothing of it is in the image
    AddSection(image, std::string(name, strnlen(name, 8)), virtual_address, virtual_size,
               image.bytes.data() + virtual_address);
  }
  return true;
}

// Every record word to host byte order; every function thunk to the inert
// stub. A record listed more than once is converted once.
bool ConvertImports(ParsedImage& image, const uint8_t* file, size_t length, uint64_t record_at) {
  std::vector<XexImportLibrary> libraries;
  if (!ReadXexImportLibraries(file, length, record_at, &libraries)) return false;
  std::set<uint32_t> done;
  for (const XexImportLibrary& library : libraries) {
    for (uint32_t address : library.records) {
      if (!done.insert(address).second) continue;
      uint8_t* p = ImageAddressToData(image, address, 4);
      if (!p) return false;
      const uint32_t v = LoadBE32(p);
      if (v > 0x00FFFFFF) {
        p = ImageAddressToData(image, address, xex::kThunkSize);
        if (!p) return false;
        for (int w = 0; w < 4; ++w) StoreBE32(p + 4 * w, xex::kThunkStub[w]);
      } else {
        std::memcpy(p, &v, 4);
      }
    }
  }
  return true;
}

// Checks what can be checked before the image buffer is made: the stored
// bytes lie in the file and basic blocks add up to no more than the image.
bool StoredDataFits(const uint8_t* file, size_t length, uint64_t info_at, uint64_t data_at,
                    uint64_t image_size, std::vector<uint8_t>& lzx_stream) {
  if (!RangeInside(info_at, 8, length)) return false;
  switch (LoadBE16(file + info_at + 6)) {
    case xex::kCompressionNone:
      return RangeInside(data_at, image_size, length);
    case xex::kCompressionBasic: {
      const uint64_t record_size = LoadBE32(file + info_at);
      const uint64_t blocks = record_size / 8 > 0 ? record_size / 8 - 1 : 0;
      if (!RangeInside(info_at + 8, 8 * blocks, length)) return false;
      uint64_t stored = 0;
      uint64_t total = 0;
      for (uint64_t i = 0; i < blocks; ++i) {
        stored += LoadBE32(file + info_at + 8 + 8 * i);
        total +=
            LoadBE32(file + info_at + 8 + 8 * i) + uint64_t{LoadBE32(file + info_at + 12 + 8 * i)};
      }
      return RangeInside(data_at, stored, length) && total <= image_size;
    }
    case xex::kCompressionLzx:
      // The chain must be whole and able to make an image of that size.
      return GatherLzxStream(file, length, info_at, data_at, lzx_stream) &&
             image_size <= LzxLargestOutput(lzx_stream.size());
    default:
      return false;
  }
}

bool Expand(const uint8_t* file, size_t length, uint64_t info_at, uint64_t data_at,
            const std::vector<uint8_t>& lzx_stream, std::vector<uint8_t>& out) {
  if (!RangeInside(info_at, 8, length)) return false;
  switch (LoadBE16(file + info_at + 6)) {
    case xex::kCompressionNone:
      return CopyPlain(file, length, data_at, out);
    case xex::kCompressionBasic:
      return ExpandBasic(file, length, info_at, data_at, out);
    case xex::kCompressionLzx:
      return LzxBufferDecompress(lzx_stream.data(), lzx_stream.size(), out.data(), out.size(),
                                 LoadBE32(file + info_at + 8), nullptr, 0) == 0;
    default:
      return false;
  }
}

}  // namespace

ParsedImage ParseXex(const uint8_t* file, size_t length, const ExpectedImage* expected) {
  ParsedImage image;
  if (!file || !RangeInside(0, xex::kOptionalHeadersOffset, length)) return image;
  uint32_t info_at = 0;
  if (!FindXexOptionalHeader(file, length, xex::kFileFormatInfo, &info_at)) return image;
  const uint64_t data_at = LoadBE32(file + xex::kHeaderSizeOffset);
  const uint64_t security = LoadBE32(file + xex::kSecurityOffsetOffset);
  if (data_at > length || !RangeInside(security, xex::kSecurityMinimumSize, length)) return image;
  const uint64_t image_size = LoadBE32(file + security + xex::kSecurityImageSize);
  uint32_t base = LoadBE32(file + security + xex::kSecurityLoadAddress);
  FindXexOptionalHeader(file, length, xex::kImageBaseAddress, &base);
  uint32_t entry = 0;
  FindXexOptionalHeader(file, length, xex::kEntryPoint, &entry);
  // The image must fit the 32-bit guest address space.
  if (image_size == 0 || !RangeInside(base, image_size, kGuestSpace)) return image;
  if (expected && (expected->base != base || expected->size != image_size)) {
    image.base = base;  // no bytes: only what the file declares, for the caller's message
    image.size = image_size;
    return image;
  }

  std::vector<uint8_t> lzx_stream;
  if (!StoredDataFits(file, length, info_at, data_at, image_size, lzx_stream)) return image;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(image_size));
  } catch (const std::bad_alloc&) {
    return image;
  }
  if (!Expand(file, length, info_at, data_at, lzx_stream, bytes)) return image;

  image.bytes = std::move(bytes);
  image.size = image_size;
  image.base = base;
  image.entry = entry;
  uint32_t imports_at = 0;
  const bool has_imports = FindXexOptionalHeader(file, length, xex::kImportLibraries, &imports_at);
  if (!AddPeSections(image) || (has_imports && !ConvertImports(image, file, length, imports_at))) {
    return ParsedImage{};
  }
  return image;
}
