// The module loader: puts a guest module's image into guest memory where
// the generated library expects it, after checking its base and size
// against the module's built-in record; makes the guest-side bookkeeping the
// game reads (XEX header copy, module record, export table address); binds
// the data imports to host-made blocks; fills the function table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/image/guest_module.h"

// The 128-byte guest module record (big-endian fields); its guest address is
// the module's handle.
namespace module_record {
constexpr uint32_t kSize = 128;
constexpr uint32_t kImageBase = 24;
constexpr uint32_t kImageBase2 = 28;
constexpr uint32_t kImageSize = 32;
constexpr uint32_t kEntryPoint = 60;
constexpr uint32_t kLoadCount = 64;  // u16
constexpr uint32_t kXexHeader = 88;
}  // namespace module_record

// Each data import name gets one 4096-byte block, shared by all modules.
constexpr uint32_t kDataImportBlockSize = 4096;

bool LoadModule(GuestModule& module, const std::wstring& host_path);

// The whole file, empty when it can't be opened or read.
std::vector<uint8_t> ReadWholeFile(const std::wstring& host_path);

// The guest address of the block bound to a data import name (without
// "__imp__"), 0 when no loaded module imports it.
uint32_t FindDataExport(const char* name);

// A module's export by ordinal through its export table; 0 when absent.
uint32_t ModuleExportAddress(const GuestModule& module, uint32_t ordinal);

// default.xex's XEX header copy, 0 before it is loaded.
uint32_t MainXexHeader();
