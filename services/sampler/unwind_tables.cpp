/*
 * Copies the exception directories of the loaded modules into sorted vectors and answers address
 * queries from those copies by binary search. Capture does the allocating: it lists the modules,
 * keeps the ones ReadModuleTable accepts and sorts them by base. Lookup then narrows an address to
 * a module and to a function in it, and FunctionStart makes that entry absolute. A module loaded
 * after Capture stays unknown until the next one.
 */
#include "services/sampler/unwind_tables.h"

#include <psapi.h>

#include <algorithm>

namespace {

// False means the headers aren't 64-bit PE. A module without a usable table still gives true, with
// out left empty.
bool ReadModuleTable(HMODULE module, uint64_t* size, std::vector<RUNTIME_FUNCTION>* out) {
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    return false;
  }
  *size = nt->OptionalHeader.SizeOfImage;
  if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXCEPTION) return true;
  const IMAGE_DATA_DIRECTORY& dir =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  // The sum is taken in 64 bits so it can't wrap past the size check.
  if (dir.VirtualAddress == 0 || dir.Size < sizeof(RUNTIME_FUNCTION) ||
      static_cast<uint64_t>(dir.VirtualAddress) + dir.Size > *size) {
    return true;
  }
  const auto* first = reinterpret_cast<const RUNTIME_FUNCTION*>(base + dir.VirtualAddress);
  out->assign(first, first + dir.Size / sizeof(RUNTIME_FUNCTION));
  std::sort(out->begin(), out->end(), [](const RUNTIME_FUNCTION& a, const RUNTIME_FUNCTION& b) {
    return a.BeginAddress < b.BeginAddress;
  });
  return true;
}

}  // namespace

void UnwindTables::Capture() {
  modules_.clear();
  std::vector<HMODULE> handles(256);
  DWORD needed = 0;
  // needed reports bytes for the full list: 300 modules need 2400, more than the 2048 on offer, so
  // the retry has room for 316.
  for (;;) {
    const DWORD bytes = static_cast<DWORD>(handles.size() * sizeof(HMODULE));
    if (!EnumProcessModules(GetCurrentProcess(), handles.data(), bytes, &needed)) return;
    if (needed <= bytes) break;
    handles.resize(needed / sizeof(HMODULE) + 16);
  }
  handles.resize(needed / sizeof(HMODULE));
  for (HMODULE h : handles) {
    Module m{reinterpret_cast<uint64_t>(h), 0, {}};
    if (ReadModuleTable(h, &m.size, &m.functions)) modules_.push_back(std::move(m));
  }
  std::sort(modules_.begin(), modules_.end(),
            [](const Module& a, const Module& b) { return a.base < b.base; });
}

const RUNTIME_FUNCTION* UnwindTables::Lookup(uint64_t address, uint64_t* image_base) const {
  auto m = std::upper_bound(modules_.begin(), modules_.end(), address,
                            [](uint64_t a, const Module& mod) { return a < mod.base; });
  if (m == modules_.begin()) return nullptr;
  --m;
  if (address >= m->base + m->size) return nullptr;
  const uint32_t rva = static_cast<uint32_t>(address - m->base);
  // Of two functions starting at 0x1000 and 0x1040, rva 0x1038 picks the first, which is refused
  // below if it ends at 0x1030.
  auto f = std::upper_bound(m->functions.begin(), m->functions.end(), rva,
                            [](uint32_t r, const RUNTIME_FUNCTION& fn) { return r < fn.BeginAddress; });
  if (f == m->functions.begin()) return nullptr;
  --f;
  if (rva >= f->EndAddress) return nullptr;
  *image_base = m->base;
  return &*f;
}

uint64_t FunctionStart(const UnwindTables& tables, uint64_t address) {
  uint64_t base = 0;
  const RUNTIME_FUNCTION* f = tables.Lookup(address, &base);
  return f ? base + f->BeginAddress : address;
}
