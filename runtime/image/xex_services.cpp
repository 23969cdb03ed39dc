/*
 * Reads optional-header fields from a XEX header in guest memory and translates between module
 * names and handles. FindModuleHandle reduces a path to its base name, tries the game's modules,
 * then falls back to SystemModuleHandle, which makes a handle on first request. Both system-module
 * lookups share g_system_handles and take ModuleLoadMutex themselves.
 */
#include "runtime/image/xex_services.h"

#include <strings.h>

#include <mutex>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/image/module_loader.h"
#include "runtime/startup_steps.h"
#include "runtime/image/xex_header.h"
#include "runtime/image/xex_image.h"

namespace {
constexpr const char* kSystemModules[2] = {"xam.xex", "xboxkrnl.exe"};
uint32_t g_system_handles[2];  // under the module-load mutex
}  // namespace

SrwMutex& ModuleLoadMutex() {
  static SrwMutex mutex;
  return mutex;
}

uint32_t XexHeaderField(uint32_t header, uint32_t key) {
  // The fixed part must be committed before the size field can be read from it; only then can the
  // whole range be checked.
  if (header == 0 || !GuestRangeCommitted(header, xex::kOptionalHeadersOffset)) return 0;
  // The copy holds the header's first `header size` bytes; the table must lie in them.
  const uint32_t size = LoadBE32(GuestToHost(header) + xex::kHeaderSizeOffset);
  if (!GuestRangeCommitted(header, size)) return 0;
  uint32_t value = 0;
  size_t value_at = 0;
  if (!FindXexOptionalHeader(GuestToHost(header), size, key, &value, &value_at)) return 0;
  // With the header at 0x1000 and the value field at offset 0x30, low byte 0x01 gives 0x1030; a
  // value of 0x200 under another non-zero low byte gives 0x1200.
  switch (key & 0xFF) {
    case 0x00:
      return value;
    case 0x01:
      return header + static_cast<uint32_t>(value_at);
    default:
      return header + value;
  }
}

uint32_t MainStackSizeField() { return XexHeaderField(MainXexHeader(), xex::kDefaultStackSize); }

const char* ModuleBaseName(const char* name) {
  const char* base = name;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == ':' || *p == '\\') base = p + 1;
  }
  return base;
}

uint32_t SystemModuleHandle(const char* base_name) {
  for (int i = 0; i < 2; ++i) {
    if (strcasecmp(base_name, kSystemModules[i]) != 0) continue;
    std::lock_guard lock(ModuleLoadMutex());
    // A zero slot means not made yet. The block's guest address is the handle, so later calls
    // return the same one.
    if (!g_system_handles[i]) g_system_handles[i] = RuntimeHeapAlloc(128, 16);
    return g_system_handles[i];
  }
  return 0;
}

const char* SystemModuleOfHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  std::lock_guard lock(ModuleLoadMutex());
  for (int i = 0; i < 2; ++i) {
    if (g_system_handles[i] == handle) return kSystemModules[i];
  }
  return nullptr;
}

uint32_t FindModuleHandle(const char* name) {
  if (!name) {
    const GuestModule& main = MainGuestModule();
    return main.loaded.load(std::memory_order_acquire) ? main.module_record : 0;
  }
  const char* base = ModuleBaseName(name);
  for (const GuestModule& m : GuestModules()) {
    if (strcasecmp(base, m.name) == 0) {
      // A game module that is not loaded ends the search with 0; the system names are not tried.
      return m.loaded.load(std::memory_order_acquire) ? m.module_record : 0;
    }
  }
  return SystemModuleHandle(base);
}
