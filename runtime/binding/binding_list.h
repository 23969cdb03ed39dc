// The binding lists of one game as compile-time tables. Include this header
// after defining GV_BINDING_LIST as the path of the game's list file
// (hosts/<game>/binding_list.inc); the host's per-game table code and the
// stand-in game library both do, so both sides are made from the same list.
//
// The list's rows:
//   GV_GAME(name)                         the build the list belongs to
//   GV_MODULE(name, image base, image size, code base, code size)
//                                         guest modules in s_code order
//   GV_IMPORT(name)                       one implemented import, ASCII order
//   GV_RESERVED_IMPORT(slot)              a slot kept for an import whose name
//                                         is not known; holds a counted stub
//   GV_HOOK(guest address, N)             a hooked guest function, ascending;
//                                         N is the s_code index of its game
//                                         body, or GV_NO_BODY
//   GV_BODY(guest address, N)             a game body in s_code that is not
//                                         hooked itself
#pragma once
#ifndef GV_BINDING_LIST
#error "define GV_BINDING_LIST before including runtime/binding/binding_list.h"
#endif
#include <cstddef>
#include <cstdint>

namespace {
namespace binding_list {

constexpr int kNoBody = -1;
constexpr size_t kFirstImportSlot = 9;  // slots 0-8: call dispatch, time base, memory, math

struct ModuleRow {
  const char* name;
  uint32_t image_base, image_size, code_base, code_size;
};
struct ImportRow {
  const char* name;  // for a reserved slot: the counted stub's log name
  bool reserved;
  size_t reserved_slot;
};
struct HookRow {
  uint32_t guest;
  int body;                 // s_code index or kNoBody
  const char* placeholder;  // log name of the counting placeholder of a hook without body
};
struct BodyRow {
  uint32_t guest;
  int index;
};

#define GV_NO_BODY kNoBody
#define GV_GAME(name)
#define GV_MODULE(name, ib, is, cb, cs)
#define GV_IMPORT(name)
#define GV_RESERVED_IMPORT(slot)
#define GV_HOOK(guest, n)
#define GV_BODY(guest, n)

inline constexpr const char kGameName[] =
#undef GV_GAME
#define GV_GAME(name) #name
#include GV_BINDING_LIST
    ;
#undef GV_GAME
#define GV_GAME(name)

inline constexpr ModuleRow kModules[] = {
#undef GV_MODULE
#define GV_MODULE(name, ib, is, cb, cs) {name, ib, is, cb, cs},
#include GV_BINDING_LIST
};
#undef GV_MODULE
#define GV_MODULE(name, ib, is, cb, cs)

inline constexpr ImportRow kImports[] = {
#undef GV_IMPORT
#undef GV_RESERVED_IMPORT
#define GV_IMPORT(name) {#name, false, 0},
#define GV_RESERVED_IMPORT(slot) {"(reserved import slot " #slot ")", true, slot},
#include GV_BINDING_LIST
};
#undef GV_IMPORT
#undef GV_RESERVED_IMPORT
#define GV_IMPORT(name)
#define GV_RESERVED_IMPORT(slot)

inline constexpr HookRow kHooks[] = {
#undef GV_HOOK
#define GV_HOOK(guest, n) {guest, n, "(hook " #guest ", no game body yet)"},
#include GV_BINDING_LIST
};
#undef GV_HOOK
#define GV_HOOK(guest, n)

// Every row that gives an s_code body (hooks with a body and GV_BODY rows),
// in list order, which is ascending guest address.
inline constexpr BodyRow kBodies[] = {
#undef GV_HOOK
#undef GV_BODY
#define GV_HOOK(guest, n) {guest, n},
#define GV_BODY(guest, n) {guest, n},
#include GV_BINDING_LIST
};
#undef GV_HOOK
#undef GV_BODY
#define GV_HOOK(guest, n)
#define GV_BODY(guest, n)

// The list as text: the binding constant is its hash.
inline constexpr const char kListText[] =
#undef GV_GAME
#undef GV_MODULE
#undef GV_IMPORT
#undef GV_RESERVED_IMPORT
#undef GV_HOOK
#undef GV_BODY
#define GV_GAME(name) "G " #name "\n"
#define GV_MODULE(name, ib, is, cb, cs) "M " name " " #ib " " #is " " #cb " " #cs "\n"
#define GV_IMPORT(name) "I " #name "\n"
#define GV_RESERVED_IMPORT(slot) "R " #slot "\n"
#define GV_HOOK(guest, n) "H " #guest " " #n "\n"
#define GV_BODY(guest, n) "B " #guest " " #n "\n"
#include GV_BINDING_LIST
    "";
#undef GV_GAME
#undef GV_MODULE
#undef GV_IMPORT
#undef GV_RESERVED_IMPORT
#undef GV_HOOK
#undef GV_BODY
#undef GV_NO_BODY

constexpr size_t kModuleCount = sizeof(kModules) / sizeof(kModules[0]);
constexpr size_t kImportCount = sizeof(kImports) / sizeof(kImports[0]);
constexpr size_t kHookCount = sizeof(kHooks) / sizeof(kHooks[0]);
constexpr size_t kFirstHookSlot = kFirstImportSlot + kImportCount;
constexpr size_t kHostTableSize = kFirstHookSlot + kHookCount;

// s_code: the module lists first, then the game bodies, of which hooks with
// a body and GV_BODY rows have one each.
constexpr size_t CountBodies() {
  size_t n = 0;
  for (const BodyRow& b : kBodies) n += b.index != kNoBody;
  return n;
}
constexpr size_t kFirstBodyIndex = kModuleCount;
constexpr size_t kSCodeSize = kModuleCount + CountBodies();

constexpr uint64_t Fnv1a64(const char* text) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (; *text; ++text) {
    h ^= static_cast<uint8_t>(*text);
    h *= 0x100000001B3ull;
  }
  return h;
}
// Host and library must be made from the same lists: any change of a row
// changes this number.
constexpr uint64_t kBindingConstant = Fnv1a64(kListText);

constexpr bool StrLess(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<uint8_t>(*a) < static_cast<uint8_t>(*b);
}
constexpr bool ImportsInAsciiOrder() {
  const char* last = nullptr;
  for (size_t i = 0; i < kImportCount; ++i) {
    if (kImports[i].reserved) {
      if (kImports[i].reserved_slot != kFirstImportSlot + i) return false;
      continue;
    }
    if (last && !StrLess(last, kImports[i].name)) return false;
    last = kImports[i].name;
  }
  return true;
}
constexpr bool HooksAscending() {
  for (size_t i = 1; i < kHookCount; ++i)
    if (kHooks[i - 1].guest >= kHooks[i].guest) return false;
  return true;
}
// Bodies are numbered from kFirstBodyIndex on without gaps, in ascending
// guest address order.
constexpr bool BodiesNumberedInOrder() {
  size_t next = kFirstBodyIndex;
  uint32_t last = 0;
  for (const BodyRow& b : kBodies) {
    if (b.index == kNoBody) continue;
    if (static_cast<size_t>(b.index) != next || b.guest <= last) return false;
    ++next;
    last = b.guest;
  }
  return true;
}
constexpr bool HooksInModules() {
  for (const HookRow& h : kHooks) {
    bool in = false;
    for (const ModuleRow& m : kModules)
      in = in || (h.guest >= m.code_base && h.guest - m.code_base < m.code_size);
    if (!in) return false;
  }
  return true;
}
static_assert(ImportsInAsciiOrder(), "imports must be listed in ASCII order");
static_assert(HooksAscending(), "hooked guest functions must be listed in ascending order");
static_assert(BodiesNumberedInOrder(), "s_code body indexes must follow the guest addresses");
static_assert(HooksInModules(), "every hooked function lies in a module's code range");

// The host table slot of an import name, 0 when the list has no such name.
constexpr size_t ImportSlot(const char* name) {
  for (size_t i = 0; i < kImportCount; ++i) {
    const char* a = kImports[i].name;
    const char* b = name;
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b && !kImports[i].reserved) return kFirstImportSlot + i;
  }
  return 0;
}
// The host table slot of a hooked guest function, 0 when it is not hooked.
constexpr size_t HookSlot(uint32_t guest) {
  for (size_t i = 0; i < kHookCount; ++i)
    if (kHooks[i].guest == guest) return kFirstHookSlot + i;
  return 0;
}

}  // namespace binding_list
}  // namespace
