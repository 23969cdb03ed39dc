// Synthetic XEX2 module files for tests: the file header with its optional
// headers, a security record, and an image stored plain, basic-compressed
// (data and zero runs, so a large mostly-zero image stays small) or in an
// LZX block chain (uncompressed LZX blocks, split into chunks, each chain
// block checked by SHA-1). Also a minimal PE-shaped image to put in it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

enum class XexCompression { kPlain, kBasic, kLzx };

struct XexImportLibrarySpec {
  std::string name;                        // "xboxkrnl.exe", "xam.xex", ...
  std::vector<uint32_t> record_addresses;  // guest addresses of the records
};

struct XexSectionSpec {
  std::string name;
  uint32_t virtual_address;  // from the image base
  uint32_t virtual_size;
};

struct XexTlsInfo {
  uint32_t slot_count = 0;
  uint32_t raw_data_address = 0;
  uint32_t data_size = 0;
  uint32_t raw_data_size = 0;
};

struct XexOptions {
  uint32_t image_base = 0x82000000;
  uint32_t image_size = 0x10000;
  // The base goes into the optional header 0x00010201 and the security
  // record; with base_in_header false only into the security record.
  bool base_in_header = true;
  std::optional<uint32_t> security_load_address;  // default: image_base
  std::optional<uint32_t> entry_point;
  std::optional<uint32_t> stack_size;
  std::optional<uint32_t> system_flags;
  std::optional<uint32_t> title_id;  // execution info record
  std::optional<XexTlsInfo> tls;
  uint32_t export_table = 0;  // security record +0x160
  std::vector<XexImportLibrarySpec> import_libraries;
  // Further optional headers, {key, value} as written.
  std::vector<std::pair<uint32_t, uint32_t>> extra_headers;

  XexCompression compression = XexCompression::kPlain;
  // Basic compression: explicit {data size, zero size} blocks (taken from
  // the image in order); empty = found from the image's zero runs.
  std::vector<std::pair<uint32_t, uint32_t>> basic_blocks;
  uint32_t lzx_window_size = 0x8000;
  uint32_t lzx_chunk_size = 0x8000;   // bytes of LZX stream per chunk
  uint32_t lzx_chunks_per_block = 4;  // chunks per chain block
};

// An image of options.image_size bytes with a PE header at 0 whose section
// table lists `sections` (default: one ".text" from 0x1000 to the end).
std::vector<uint8_t> MakePeImage(uint32_t image_size,
                                 const std::vector<XexSectionSpec>& sections = {});
// Stores a big-endian word at a guest address of an image based at `base`.
void PutImageWord(std::vector<uint8_t>& image, uint32_t base, uint32_t address, uint32_t word);

// The XEX2 file of `image` (which must be options.image_size bytes).
std::vector<uint8_t> WriteXex(const XexOptions& options, const std::vector<uint8_t>& image);
void WriteXexFile(const std::filesystem::path& file, const XexOptions& options,
                  const std::vector<uint8_t>& image);

// An LZX stream of uncompressed blocks that decodes to `data`.
std::vector<uint8_t> LzxStoredStream(const std::vector<uint8_t>& data);

// The bounds of the modules the host programs are built for.
struct ModuleBounds {
  uint32_t image_base;
  uint32_t image_size;
  uint32_t code_base;
};
constexpr ModuleBounds kGameAMain{0x82000000, 0x013B0000, 0x82240000};    // default.xex
constexpr ModuleBounds kGameASecond{0x88000000, 0x00510000, 0x88090000};  // RenderPlugin.xex.dll
constexpr ModuleBounds kGameBMain{0x82000000, 0x01D30000, 0x82380000};    // default.xex

// A basic-compressed module file of the given bounds: a PE image with one
// section from 0x1000 to its end, the words {guest address, value} stored in
// it (import records), the import libraries and entry point given.
std::vector<uint8_t> MakeModuleXex(const ModuleBounds& bounds, uint32_t entry,
                                   const std::vector<XexImportLibrarySpec>& libraries = {},
                                   const std::vector<std::pair<uint32_t, uint32_t>>& words = {},
                                   uint32_t image_size = 0);

// A big-endian ELF32 file of `length` bytes whose first loadable program
// header is at `address`.
std::vector<uint8_t> MakeElf(uint32_t length, uint32_t address, uint32_t entry);

}  // namespace testkit
