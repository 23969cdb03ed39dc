// The guest reservation. Where the system offers placeholders
// (VirtualAlloc2, MapViewOfFile3), the three 512 MB physical windows at the
// top of the 4 GB are views of one shared section, so a byte written through
// one window is seen through the others. Otherwise the space is one plain
// reservation and the windows are ordinary pages.
#include "runtime/memory/guest_address_space.h"

#include <windows.h>

#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

// Placeholder flags; mingw's headers do not have them.
#ifndef MEM_RESERVE_PLACEHOLDER
#define MEM_RESERVE_PLACEHOLDER 0x00040000
#endif
#ifndef MEM_REPLACE_PLACEHOLDER
#define MEM_REPLACE_PLACEHOLDER 0x00004000
#endif
#ifndef MEM_PRESERVE_PLACEHOLDER
#define MEM_PRESERVE_PLACEHOLDER 0x00000002
#endif

namespace {

constexpr uint64_t kPageSize = 0x1000;
constexpr uint64_t kLowPartSize = kPhysicalWindow64K;  // below the windows
constexpr uint64_t kTailOffset = 0x100000000ull;
constexpr uint64_t kTailSize = kGuestReservationSize - kTailOffset;
void* const kPreferredBase = reinterpret_cast<void*>(0x100000000ull);

using VirtualAlloc2Fn = PVOID(WINAPI*)(HANDLE process, PVOID base, SIZE_T size, ULONG type,
                                       ULONG protect, void* params, ULONG param_count);
using MapViewOfFile3Fn = PVOID(WINAPI*)(HANDLE mapping, HANDLE process, PVOID base,
                                        ULONG64 offset, SIZE_T view_size, ULONG type,
                                        ULONG protect, void* params, ULONG param_count);

// Placeholder reservation with aliased windows. Returns null when the
// placeholder itself can't be made (quietly) or when a later step fails
// (after logging the system error); what was made then stays unused.
uint8_t* ReserveAliased() {
  HMODULE kernelbase = GetModuleHandleW(L"kernelbase.dll");
  if (!kernelbase) return nullptr;
  auto virtual_alloc2 =
      reinterpret_cast<VirtualAlloc2Fn>(GetProcAddress(kernelbase, "VirtualAlloc2"));
  auto map_view3 =
      reinterpret_cast<MapViewOfFile3Fn>(GetProcAddress(kernelbase, "MapViewOfFile3"));
  if (!virtual_alloc2 || !map_view3) return nullptr;

  const HANDLE process = GetCurrentProcess();
  auto reserve_placeholder = [&](void* at) {
    return static_cast<uint8_t*>(virtual_alloc2(process, at, kGuestReservationSize,
                                                MEM_RESERVE | MEM_RESERVE_PLACEHOLDER,
                                                PAGE_NOACCESS, nullptr, 0));
  };
  uint8_t* region = reserve_placeholder(kPreferredBase);
  if (!region) region = reserve_placeholder(nullptr);
  if (!region) return nullptr;

  bool ok = true;
  auto split = [&](uint64_t offset, uint64_t size) {
    if (ok && !VirtualFree(region + offset, size, MEM_RELEASE | MEM_PRESERVE_PLACEHOLDER)) {
      ok = false;
    }
  };
  split(0, kLowPartSize);
  for (uint32_t window : {kPhysicalWindow64K, kPhysicalWindow16M, kPhysicalWindow4K}) {
    split(window, kPhysicalWindowSize);
  }

  HANDLE section = nullptr;
  if (ok) {
    section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                 kPhysicalWindowSize, nullptr);
    ok = section != nullptr;
  }
  auto replace = [&](uint64_t offset, uint64_t size) {
    if (ok && virtual_alloc2(process, region + offset, size, MEM_RESERVE | MEM_REPLACE_PLACEHOLDER,
                             PAGE_NOACCESS, nullptr, 0) != region + offset) {
      ok = false;
    }
  };
  replace(0, kLowPartSize);
  replace(kTailOffset, kTailSize);
  for (uint32_t window : {kPhysicalWindow64K, kPhysicalWindow16M, kPhysicalWindow4K}) {
    if (ok && map_view3(section, process, region + window, 0, kPhysicalWindowSize,
                        MEM_REPLACE_PLACEHOLDER, PAGE_READWRITE, nullptr, 0) != region + window) {
      ok = false;
    }
  }
  if (!ok) {
    Log("guest memory: aliased physical windows unavailable (error %lu)", GetLastError());
    return nullptr;
  }
  // The views keep the section alive; its handle is not needed any more.
  CloseHandle(section);
  return region;
}

uint8_t* ReservePlain() {
  void* p = VirtualAlloc(kPreferredBase, kGuestReservationSize, MEM_RESERVE, PAGE_NOACCESS);
  if (!p) p = VirtualAlloc(nullptr, kGuestReservationSize, MEM_RESERVE, PAGE_NOACCESS);
  return static_cast<uint8_t*>(p);
}

bool InAliasedWindows(const GuestSpace& space, uint64_t guest_address) {
  return space.aliased && guest_address >= kPhysicalWindow64K;
}

}  // namespace

GuestSpace ReserveGuestSpace(ReservationMode mode) {
  GuestSpace space;
  if (mode == ReservationMode::kAliasedWindowsIfPossible) {
    space.base = ReserveAliased();
    space.aliased = space.base != nullptr;
  }
  if (!space.base) space.base = ReservePlain();
  if (space.base) {
    Log("guest memory reserved at host %p%s", static_cast<void*>(space.base),
        space.aliased ? " (physical windows aliased)" : "");
  }
  return space;
}

bool CommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size) {
  if (!space.base) return false;
  if (InAliasedWindows(space, guest_address)) return true;
  const uint64_t first = guest_address & ~(kPageSize - 1);
  const uint64_t end =
      (uint64_t{guest_address} + (size ? size : 1) + kPageSize - 1) & ~(kPageSize - 1);
  return VirtualAlloc(space.base + first, end - first, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void DecommitGuestSpace(const GuestSpace& space, uint32_t guest_address, uint32_t size) {
  if (!space.base || size == 0 || InAliasedWindows(space, guest_address)) return;
  const uint64_t first = (uint64_t{guest_address} + kPageSize - 1) & ~(kPageSize - 1);
  const uint64_t end = (uint64_t{guest_address} + size) & ~(kPageSize - 1);
  if (end > first) VirtualFree(space.base + first, end - first, MEM_DECOMMIT);
}

namespace {
// The end (host address) of the committed read-write region at p, or null.
const uint8_t* CommittedRegionEnd(const uint8_t* p) {
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(p, &info, sizeof info) != sizeof info) return nullptr;
  if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD)) return nullptr;
  const DWORD access = info.Protect & 0xFF;
  if (access != PAGE_READWRITE && access != PAGE_EXECUTE_READWRITE) return nullptr;
  return static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
}
}  // namespace

bool GuestSpaceCommitted(const GuestSpace& space, uint64_t guest_address, uint64_t size) {
  if (size == 0) size = 1;  // an empty range is checked at its first byte
  if (!space.base || guest_address >= kGuestReservationSize ||
      size > kGuestReservationSize - guest_address) {
    return false;
  }
  const uint8_t* p = space.base + guest_address;
  const uint8_t* const end = p + size;
  while (p < end) {
    p = CommittedRegionEnd(p);
    if (p == nullptr) return false;
  }
  return true;
}

uint64_t GuestSpaceCommittedEnd(const GuestSpace& space, uint64_t guest_address) {
  if (!space.base || guest_address >= kGuestReservationSize) return 0;
  const uint8_t* end = CommittedRegionEnd(space.base + guest_address);
  if (end == nullptr) return 0;
  const uint64_t guest_end = static_cast<uint64_t>(end - space.base);
  return guest_end < kGuestReservationSize ? guest_end : kGuestReservationSize;
}
