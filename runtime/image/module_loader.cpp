/*
 * Turns a module file on disk into a loaded guest module. LoadModule reads and parses the file,
 * refuses it when its base or size differs from the module's record, commits guest memory and
 * copies the image; an XEX file then gets its guest records and bound data imports, and the
 * function table is filled. The loaded flag is set last with release order, and
 * ModuleExportAddress and MainXexHeader read it with acquire order before they use other fields.
 * Data import blocks stay in g_data_exports after a load, so a later module finds the blocks an
 * earlier one made.
 */
#include "runtime/image/module_loader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/time/clock_thread.h"
#include "runtime/log/log.h"
#include "runtime/image/ordinal_names.h"
#include "runtime/startup_steps.h"
#include "runtime/log/text_convert.h"
#include "runtime/image/xex_header.h"
#include "runtime/image/xex_image.h"

namespace {

// Data import name (without "__imp__") -> its block. Written only while a
// module loads (start-up, or under the module-load mutex), read afterwards.
std::map<std::string, uint32_t> g_data_exports;

bool IsXex(const std::vector<uint8_t>& file) {
  return file.size() >= 4 && std::memcmp(file.data(), "XEX2", 4) == 0;
}

// A function thunk as ParseXex leaves it: three no-operations and a return.
bool IsThunk(uint32_t address) {
  // A record can name an address outside committed memory, so the range is checked before the
  // read. Of the four words the first and the last are compared.
  if (!GuestRangeCommitted(address, xex::kThunkSize)) return false;
  const uint8_t* p = GuestToHost(address);
  return LoadBE32(p) == xex::kThunkStub[0] && LoadBE32(p + 12) == xex::kThunkStub[3];
}

// Writes the first contents, in guest byte order, for the names handled here; for another name the
// block stays as the heap gave it.
void FillDataImportBlock(const std::string& key, uint32_t block, uint32_t module_record) {
  uint8_t* p = GuestToHost(block);
  if (key == "XboxKrnlVersion") {
    StoreBE16(p, 2);
    StoreBE16(p + 2, 0);
    StoreBE16(p + 4, 17559);
    StoreBE16(p + 6, 0);
  } else if (key == "VdGpuClockInMHz") {
    StoreBE32(p, 500);
  } else if (key == "ExLoadedCommandLine") {
    // 14 bytes are the 13 characters, quotes included, and the closing zero.
    std::memcpy(p, "\"default.xex\"", 14);
  } else if (key == "XexExecutableModuleHandle") {
    StoreBE32(p, module_record);
  }
}

// Contents are written only when the block is made, so what the guest has stored there since
// survives a later module's import of the same name.
uint32_t DataImportBlock(const std::string& key, uint32_t module_record) {
  auto it = g_data_exports.find(key);
  if (it != g_data_exports.end()) return it->second;
  const uint32_t block = RuntimeHeapAlloc(kDataImportBlockSize, 256);
  if (block) FillDataImportBlock(key, block, module_record);
  g_data_exports[key] = block;
  return block;
}

// Has to run after the image is in guest memory and module_record is set: it overwrites data
// records in the mapped image with block addresses, and one block holds the module record's
// address.
void BindDataImports(const GuestModule& module, const std::vector<uint8_t>& file) {
  uint32_t record_at = 0;
  if (!FindXexOptionalHeader(file.data(), file.size(), xex::kImportLibraries, &record_at)) return;
  std::vector<XexImportLibrary> libraries;
  ReadXexImportLibraries(file.data(), file.size(), record_at, &libraries);
  // A record listed twice is bound once: after binding it holds the block's
  // address, which read again would pass for another ordinal.
  std::set<uint32_t> bound;
  for (const XexImportLibrary& library : libraries) {
    const OrdinalTable* table = OrdinalNamesOf(library.name.c_str());
    const std::vector<uint32_t>& records = library.records;
    for (size_t i = 0; i < records.size(); ++i) {
      const uint32_t address = records[i];
      if (IsThunk(address)) continue;
      // A record followed by a thunk is that thunk's descriptor. The extra step here and the
      // loop's own step pass over both, so the descriptor is not bound as data.
      if (i + 1 < records.size() && IsThunk(records[i + 1])) {
        ++i;  // a thunk's descriptor, and the thunk
        continue;
      }
      if (!GuestRangeCommitted(address, 4) || !bound.insert(address).second) continue;
      uint32_t word;
      std::memcpy(&word, GuestToHost(address), 4);  // host order since ParseXex
      const uint32_t ordinal = word & 0xFFFF;
      const char* name = "?";
      // An unknown library or ordinal keeps the name "?", so all such imports share the one block
      // under that key.
      if (table) {
        auto it = table->find(ordinal);
        if (it != table->end()) name = it->second;
      }
      std::string key = name;
      if (key.rfind("__imp__", 0) == 0) key.erase(0, 7);
      const uint32_t block = DataImportBlock(key, module.module_record);
      StoreBE32(GuestToHost(address), block);
      Log("loader: %s data import %s!%s (#%u) at %08X -> %08X", module.name, library.name.c_str(),
          name, ordinal, address, block);
    }
  }
}

// The guest-side records of an XEX module: header copy, export table
// address, module record.
bool MakeXexRecords(GuestModule& module, const ParsedImage& image,
                    const std::vector<uint8_t>& file) {
  const uint32_t header_size = LoadBE32(file.data() + xex::kHeaderSizeOffset);
  const uint32_t security = LoadBE32(file.data() + xex::kSecurityOffsetOffset);
  // ParseXex has checked both against the file.
  const uint32_t header = RuntimeHeapAlloc(header_size ? header_size : 1, 4096);
  // The module fields set below are untouched until both blocks exist, so a false return leaves
  // them as they were.
  const uint32_t record = RuntimeHeapAlloc(module_record::kSize, 16);
  if (!header || !record) return false;
  std::memcpy(GuestToHost(header), file.data(), header_size);
  module.xex_header = header;
  module.export_table = LoadBE32(file.data() + security + xex::kSecurityExportTable);
  uint8_t* r = GuestToHost(record);
  StoreBE32(r + module_record::kImageBase, static_cast<uint32_t>(image.base));
  StoreBE32(r + module_record::kImageBase2, static_cast<uint32_t>(image.base));
  StoreBE32(r + module_record::kImageSize, static_cast<uint32_t>(image.size));
  StoreBE32(r + module_record::kEntryPoint, module.entry_point);
  StoreBE16(r + module_record::kLoadCount, 1);
  StoreBE32(r + module_record::kXexHeader, header);
  module.module_record = record;
  return true;
}

// The table has an 8-byte host pointer for each 4-byte guest instruction, hence the doubled
// offset: a function at code_base + 0x40 goes to table + 0x80. A null list or a null host ends the
// walk. Mappings outside the code range are logged and not stored, yet still counted.
size_t FillFunctionTable(const GuestModule& module) {
  size_t count = 0;
  uint8_t* table = GuestToHost(module.FunctionTable());
  for (const PPCFuncMapping* m = module.mappings; m && m->host; ++m, ++count) {
    // Testing the lower bound first keeps the subtraction from wrapping.
    if (m->guest >= module.code_base && m->guest - module.code_base < module.code_size) {
      std::memcpy(table + (m->guest - module.code_base) * 2, &m->host, sizeof(m->host));
    } else {
      Log("loader: %s mapping %08zX outside code range", module.name,
          static_cast<size_t>(m->guest));
    }
  }
  return count;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::wstring& host_path) {
  std::ifstream in(std::filesystem::path(host_path), std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on failure, so this covers a failed seek as well as an empty file.
  if (size <= 0) return {};
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return {};
  }
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A short read counts as a failure, so the caller doesn't get part of a file.
  if (in.gcount() != size) return {};
  return bytes;
}

bool LoadModule(GuestModule& module, const std::wstring& host_path) {
  const std::vector<uint8_t> file = ReadWholeFile(host_path);
  if (file.empty()) {
    Log("loader: can't read %s", WideToUtf8(host_path).c_str());
    return false;
  }
  const ExpectedImage expected{module.image_base, module.image_size};
  const ParsedImage image = ParseImage(file.data(), file.size(), &expected);
  if (image.base != module.image_base || image.size != module.image_size) {
    Log("loader: %s has base %08zX size %08X, expected %08X/%08X (did the recompile use a "
        "different file?)",
        WideToUtf8(host_path).c_str(), static_cast<size_t>(image.base),
        static_cast<uint32_t>(image.size), module.image_base, module.image_size);
    return false;
  }
  if (!CommitGuestMemory(module.image_base, module.image_size) ||
      !CommitGuestMemory(module.FunctionTable(), module.code_size * 2)) {
    Log("loader: commit failed for %s", module.name);
    return false;
  }
  std::memcpy(GuestToHost(module.image_base), image.bytes.data(), image.bytes.size());
  // Set before MakeXexRecords, which copies it into the module record.
  module.entry_point = static_cast<uint32_t>(image.entry);
  if (IsXex(file)) {
    if (!MakeXexRecords(module, image, file)) {
      Log("loader: commit failed for %s", module.name);
      return false;
    }
    BindDataImports(module, file);
  }
  const size_t functions = FillFunctionTable(module);
  // Comes after the other fields and the tables are written: a thread that sees true through an
  // acquire load then sees those writes too.
  module.loaded.store(true, std::memory_order_release);
  Log("loader: %s mapped at %08X (%u KB), %zu functions, entry %08X", module.name,
      module.image_base, module.image_size / 1024, functions, module.entry_point);
  return true;
}

// Uses find, not [], so asking for an unknown name doesn't add it to the map.
uint32_t FindDataExport(const char* name) {
  auto it = g_data_exports.find(name);
  return it == g_data_exports.end() ? 0 : it->second;
}

// The table holds the high half of the addresses at +32, the count at +36, the first ordinal at
// +40 and one word per export from +44. With high 0x8800, count 2 and base 5, ordinal 5 reads the
// word at +44, and 0x1234 there gives 0x88001234; ordinal 7 is past the end.
uint32_t ModuleExportAddress(const GuestModule& module, uint32_t ordinal) {
  const uint32_t t = module.export_table;
  if (!module.loaded.load(std::memory_order_acquire) || t == 0) return 0;
  if (!GuestRangeCommitted(t, 44)) return 0;
  const uint8_t* p = GuestToHost(t);
  const uint32_t high = LoadBE32(p + 32);
  const uint32_t count = LoadBE32(p + 36);
  const uint32_t base = LoadBE32(p + 40);
  if (ordinal < base || ordinal - base >= count) return 0;
  // Computed in 64 bits so that a large ordinal can't wrap round to a low address that passes the
  // range check.
  const uint64_t slot = uint64_t{t} + 44 + 4 * uint64_t{ordinal - base};
  if (!GuestRangeCommitted(slot, 4)) return 0;
  const uint32_t v = LoadBE32(GuestToHost(static_cast<uint32_t>(slot)));
  return v == 0 ? 0 : v + high * 65536;
}

uint32_t MainXexHeader() {
  const GuestModule& main = MainGuestModule();
  return main.loaded.load(std::memory_order_acquire) ? main.xex_header : 0;
}

bool LoadMainModule(const std::string& image_path) {
  if (!LoadModule(MainGuestModule(), AnsiToWide(image_path))) return false;
  // The name can be found only after the load, since binding fills the map; 0 is passed when no
  // loaded module imports it.
  SetTimeStampBundleAddress(FindDataExport("KeTimeStampBundle"));
  return true;
}
