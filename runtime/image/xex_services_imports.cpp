// The XEX imports: header fields, the privilege check, loading the second
// module by guest path, module handles and exports by ordinal.
#include <strings.h>

#include <mutex>
#include <string>

#include "runtime/binding/call_indirect.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/image/guest_module.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/log/log.h"
#include "runtime/image/module_loader.h"
#include "runtime/image/ordinal_names.h"
#include "runtime/image/xex_image.h"
#include "runtime/image/xex_imports.h"
#include "runtime/image/xex_services.h"
#include "services/fs/guest_paths.h"

namespace {

// NTSTATUS error codes, handed to the guest in r3; 0 there means success.
constexpr uint32_t kStatusDllNotFound = 0xC0000135;
constexpr uint32_t kStatusDllInitFailed = 0xC0000142;
constexpr uint32_t kStatusProcedureNotFound = 0xC000007A;
constexpr size_t kMaxGuestName = 1024;

// A zero-terminated guest string, read no further than committed memory
// and kMaxGuestName bytes.
std::string ReadGuestCString(uint32_t address) {
  std::string out;
  for (uint64_t a = address; out.size() < kMaxGuestName; ++a) {
    // Commitment is tested at the first byte and again at each 4 KB boundary: a string at
    // 0x82000FFE is tested there and at 0x82001000. The 64-bit counter keeps the address from
    // wrapping to 0 at the top of guest space.
    if ((out.empty() || (a & 0xFFF) == 0) && !GuestRangeCommitted(a, 1)) break;
    const char c = static_cast<char>(*GuestToHost(static_cast<uint32_t>(a)));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

// A zero or uncommitted address drops the store silently, so callers can pass on the guest's
// output pointer unchecked.
void StoreGuestWord(uint32_t address, uint32_t value) {
  if (address && GuestRangeCommitted(address, 4)) StoreBE32(GuestToHost(address), value);
}

GuestModule* GameModuleByBaseName(const char* base) {
  for (GuestModule& m : GuestModules()) {
    if (strcasecmp(base, m.name) == 0) return &m;
  }
  return nullptr;
}

// Handle 0 is refused first, because a loaded module without a module record holds 0 in
// module_record and would match it.
GuestModule* LoadedModuleOfHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  for (GuestModule& m : GuestModules()) {
    if (m.loaded.load(std::memory_order_acquire) && m.module_record == handle) return &m;
  }
  return nullptr;
}

}  // namespace

GUEST_IMPORT(RtlImageXexHeaderField) {
  ctx.r3 = XexHeaderField(GuestArg32(ctx.r3), GuestArg32(ctx.r4));
}

GUEST_IMPORT(XexCheckExecutablePrivilege) {
  const uint64_t bit = ctx.r3;
  const uint32_t flags = XexHeaderField(MainXexHeader(), xex::kSystemFlags);
  // The full 64-bit register is compared, since shifting a 32-bit value by 32 or more is
  // undefined. With flags 0x5, bit 2 gives 1, and bits 1 and 40 give 0.
  ctx.r3 = bit < 32 ? (flags >> bit) & 1 : 0;
}

// Loads a game module or counts a further load of it; any other name is only looked up through
// FindModuleHandle. The status goes to r3 and the handle to the address in r6, with 0 stored there
// on failure. The flags are only logged.
GUEST_IMPORT(XexLoadImage) {
  const std::string name = ReadGuestCString(GuestArg32(ctx.r3));
  const uint32_t flags = GuestArg32(ctx.r4);
  const uint32_t handle_out = GuestArg32(ctx.r6);
  uint32_t handle = 0;
  uint32_t status = 0;
  GuestModule* module = GameModuleByBaseName(ModuleBaseName(name.c_str()));
  if (!module) {
    handle = FindModuleHandle(name.c_str());
  } else {
    bool loaded_now = false;
    {
      // The lock makes the loaded check and the load one step, so two threads cannot both load the
      // module. Its scope ends before the entry point is called, as guest code run there may reach
      // imports that take the same mutex.
      std::lock_guard lock(ModuleLoadMutex());
      if (module->loaded.load(std::memory_order_acquire)) {
        // An ELF module has no module record to count in.
        if (module->module_record) {
          uint8_t* count = GuestToHost(module->module_record) + module_record::kLoadCount;
          StoreBE16(count, static_cast<uint16_t>(LoadBE16(count) + 1));
        }
      } else {
        const std::wstring path = HostPath(name);
        if (!path.empty()) loaded_now = LoadModule(*module, path);
      }
    }
    if (module->loaded.load(std::memory_order_acquire)) {
      handle = module->module_record;
      // Only the call that did the load runs the entry point; a repeated load just returns the
      // handle. An entry result of 0 turns into kStatusDllInitFailed.
      if (loaded_now) {
        Log("XexLoadImage: calling %s entry %08X (process attach)", module->name,
            module->entry_point);
        const uint32_t result =
            static_cast<uint32_t>(GuestCall(ctx, module->entry_point, {handle, 1, 0}));
        Log("XexLoadImage: %s entry returned %u", module->name, result);
        status = result != 0 ? 0 : kStatusDllInitFailed;
      }
    } else {
      status = kStatusDllNotFound;
    }
  }
  // A failed lookup arrives here with status still 0, so the missing handle has to be turned into
  // an error.
  if (status == 0 && handle == 0) status = kStatusDllNotFound;
  Log("XexLoadImage(%s, flags %X) -> handle %08X, status %08X", name.c_str(), flags, handle,
      status);
  StoreGuestWord(handle_out, status == 0 ? handle : 0);
  ctx.r3 = status;
}

GUEST_IMPORT(XexUnloadImage) {
  Log("XexUnloadImage(%08X): ignored, modules stay mapped", GuestArg32(ctx.r3));
  // Reports success; the load count that XexLoadImage raises is not lowered here.
  ctx.r3 = 0;
}

GUEST_IMPORT(XexGetModuleHandle) {
  const uint32_t name_at = GuestArg32(ctx.r3);
  const std::string name = name_at ? ReadGuestCString(name_at) : std::string();
  // A null guest pointer must stay null, as that asks for the main module; an empty string is
  // looked up as a name.
  const uint32_t handle = FindModuleHandle(name_at ? name.c_str() : nullptr);
  Log("XexGetModuleHandle(%s) -> %08X", name_at ? name.c_str() : "(null)", handle);
  StoreGuestWord(GuestArg32(ctx.r4), handle);
  ctx.r3 = handle ? 0 : kStatusDllNotFound;
}

// Resolves an ordinal in two ways: a loaded game module answers from its own exports, while for a
// system module the ordinal is turned into a name and the name into a host function.
GUEST_IMPORT(XexGetProcedureAddress) {
  const uint32_t handle = GuestArg32(ctx.r3);
  const uint32_t ordinal = GuestArg32(ctx.r4);
  const uint32_t out = GuestArg32(ctx.r5);
  const char* name = "?";
  uint32_t address = 0;
  if (const GuestModule* m = LoadedModuleOfHandle(handle)) {
    name = m->name;
    address = ModuleExportAddress(*m, ordinal);
  } else if (const char* system = SystemModuleOfHandle(handle)) {
    const OrdinalTable* table = OrdinalNamesOf(system);
    auto it = table->find(ordinal);
    if (it != table->end()) {
      name = it->second;
      // The import table holds bare names, so "__imp__XexLoadImage" is searched as "XexLoadImage";
      // the prefix is 7 characters long. rfind with position 0 matches only at the start.
      const char* bare = name + (std::string_view(name).rfind("__imp__", 0) == 0 ? 7 : 0);
      for (const ImportNameRow* r = ImportNameTable(); r->name; ++r) {
        // The guest needs a 32-bit guest address, not a host pointer, so the host function is
        // registered as a thunk.
        if (std::strcmp(r->name, bare) == 0) address = RegisterHostThunk(r->name, r->host);
      }
    }
  }
  Log("XexGetProcedureAddress(%08X, #%u %s) -> %08X%s", handle, ordinal, name, address,
      address ? "" : " (not found)");
  StoreGuestWord(out, address);
  ctx.r3 = address ? 0 : kStatusProcedureNotFound;
}
