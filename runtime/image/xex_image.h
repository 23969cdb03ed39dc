// Guest module images: XEX2 containers and plain big-endian ELF32 files,
// turned into the bytes that must lie in guest memory. Format code: bytes in,
// structures out, no system headers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xex {
// Optional header keys. The low byte says how the value is read: 0x00 the
// value is the datum, 0x01 the datum is the value field itself, anything
// else the value is the file offset of the datum's record.
constexpr uint32_t kFileFormatInfo = 0x000003FF;
constexpr uint32_t kImportLibraries = 0x000103FF;
constexpr uint32_t kImageBaseAddress = 0x00010201;
constexpr uint32_t kEntryPoint = 0x00010100;
constexpr uint32_t kDefaultStackSize = 0x00020200;
constexpr uint32_t kTlsInfo = 0x00020104;
constexpr uint32_t kSystemFlags = 0x00030000;
constexpr uint32_t kExecutionInfo = 0x00040006;

// Fixed fields of the file header.
constexpr size_t kHeaderSizeOffset = 8;
constexpr size_t kSecurityOffsetOffset = 16;
constexpr size_t kOptionalCountOffset = 20;
constexpr size_t kOptionalHeadersOffset = 24;

// Fields of the security record.
constexpr size_t kSecurityImageSize = 4;
constexpr size_t kSecurityLoadAddress = 0x110;
constexpr size_t kSecurityExportTable = 0x160;
// The security record must reach past the last field the host reads.
constexpr size_t kSecurityMinimumSize = kSecurityExportTable + 4;

// Compression types of the file format info record.
constexpr uint16_t kCompressionNone = 0;
constexpr uint16_t kCompressionBasic = 1;
constexpr uint16_t kCompressionLzx = 2;

// The inert stub that replaces every function thunk (big-endian words).
constexpr uint32_t kThunkStub[4] = {0x60000000, 0x60000000, 0x60000000, 0x4E800020};
constexpr size_t kThunkSize = 16;
}  // namespace xex

struct ImageSection {
  std::string name;
  uint64_t address = 0;  // guest address (image base + virtual address)
  uint64_t size = 0;     // virtual size, cut to the end of the image bytes
  uint8_t* data = nullptr;
};

struct ParsedImage {
  std::vector<uint8_t> bytes;  // exactly `size` bytes when not empty
  uint64_t base = 0;
  uint64_t size = 0;
  uint64_t entry = 0;
  std::map<uint64_t, ImageSection> sections;  // by guest address; data points into bytes

  ParsedImage() = default;
  ParsedImage(ParsedImage&&) = default;
  ParsedImage& operator=(ParsedImage&&) = default;
  // The sections point into the bytes: a copy would point into the original.
  ParsedImage(const ParsedImage&) = delete;
  ParsedImage& operator=(const ParsedImage&) = delete;

  bool empty() const { return bytes.empty(); }
};

// The base and size a module's image must have (the loader knows them from
// the game library). A file that declares others is refused before its
// image buffer is made, so a file can't make the parser allocate more than
// the module it stands for; such an image has no bytes, only the base and
// size the file declares.
struct ExpectedImage {
  uint64_t base = 0;
  uint64_t size = 0;
};

// "XEX2" -> ParseXex, 0x7F "ELF" -> ParseElf, anything else an empty image.
// Without `expected` any base and size that fit the guest space are taken.
ParsedImage ParseImage(const uint8_t* file, size_t length,
                       const ExpectedImage* expected = nullptr);
ParsedImage ParseXex(const uint8_t* file, size_t length, const ExpectedImage* expected = nullptr);
ParsedImage ParseElf(const uint8_t* file, size_t length, const ExpectedImage* expected = nullptr);

// Records a section at image base + offset; an address that already has a
// section keeps the first. A section that starts outside the image bytes is
// not recorded; one that runs past their end is cut there.
void AddSection(ParsedImage& image, const std::string& name, uint64_t offset, uint64_t size,
                uint8_t* data);
// The image position of a guest address, through the last section that
// starts at or below it; null when no section holds all `length` bytes.
uint8_t* ImageAddressToData(ParsedImage& image, uint64_t guest_address, uint64_t length = 1);
