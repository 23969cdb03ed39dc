// The hooks that learn long school names as the game loads and shows its
// schools, keep characters 31 and 32 of a typed name when the game saves
// it, and put whole names into the game's texts. Each runs the game's body
// once.
#include <cstring>
#include <string>

#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_names/long_school_names.h"
#include "mods/tdb/guest_string.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr size_t kSavedName = 30;
constexpr size_t kTypedCheck = 22;          // the saved text must begin with these of the typed name
constexpr uint32_t kSaveBufferBytes = 64;
constexpr uint32_t kSaveQueryReserve = 512;
constexpr uint32_t kNameFieldTag = 0x414E4454;  // 'ANDT', and 'ANLT' with bit 0x800
constexpr uint32_t kSchools = 16;

bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix, size_t n) {
  if (text.size() < n || prefix.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

// The game stores a school's 30-character name: with a longer typed name,
// the game gets its first 30 characters and the save query keeps 31 and 32.
GUEST_HOOK(LongSchoolNameSaveHook, 0x8235C468) {
  const uint32_t school = mods::HookArg(ctx, 3);
  const std::string typed = mods::TypedSchoolName();
  char text[kTypedCheck];
  static const uint32_t buffer = tdb::MakeGuestString("", kSaveBufferBytes);
  static const uint32_t query =
      tdb::MakeGuestString("update 'MTSH' set 'G2BT' = \x83 and 'B2BT' = \x83 where 'ITSH' = \x82\n");
  if (typed.size() <= kTypedCheck || !mods::PeekGuestBytes(mods::HookArg(ctx, 4), text, kTypedCheck) ||
      !BeginsWithIgnoringCase(std::string(text, kTypedCheck), typed, kTypedCheck) || buffer == 0 || query == 0) {
    return CallOriginal<7>(ctx, base);
  }
  const std::string stored = typed.substr(0, kSavedName);
  std::memcpy(GuestToHost(buffer), stored.c_str(), stored.size() + 1);
  ctx.r4 = buffer;
  const uint32_t words[3] = {typed.size() > 30 ? uint8_t(typed[30]) : 0u,
                             typed.size() > 31 ? uint8_t(typed[31]) : 0u, school};
  PPCContext before = ctx;
  CallOriginal<7>(ctx, base);
  const uint32_t frame = mods::AlignedFrame(before);
  if (frame >= kSaveQueryReserve && GuestRangeCommitted(frame - kSaveQueryReserve, kSaveQueryReserve)) {
    tdb::RunTdbQueryWords(before, query, words, 3, kSaveQueryReserve);
  }
}

GUEST_HOOK(SchoolNameHook315, 0x8235C668) {
  mods::LoadLongSchoolName(ctx, mods::HookArg(ctx, 3));
  CallOriginal<8>(ctx, base);
}

// After the game's body: the two school ids at r5 (as it came), each unless negative.
GUEST_HOOK(SchoolNameHook317, 0x8235C9C8) {
  const uint32_t pair = mods::HookArg(ctx, 5);
  CallOriginal<10>(ctx, base);
  uint8_t bytes[8];
  if (!mods::PeekGuestBytes(pair, bytes, 8)) return;
  for (int i = 0; i < 2; ++i) {
    const int32_t school = static_cast<int32_t>(LoadBE32(bytes + 4 * i));
    if (school >= 0) mods::LoadLongSchoolName(ctx, static_cast<uint32_t>(school));
  }
}

GUEST_HOOK(SchoolNameHook325, 0x823917B0) {
  mods::LoadLongSchoolName(ctx, mods::HookArg(ctx, 3));
  CallOriginal<18>(ctx, base);
}

// The game read a name field ('ANDT' or 'ANLT') into r4: when the text is
// long enough to be a cut-off long name the registry doesn't know, the
// sixteen schools' names are read.
GUEST_HOOK(SchoolNameHook380, 0x8304EA78) {
  const uint32_t tag = mods::HookArg(ctx, 3), destination = mods::HookArg(ctx, 4);
  PPCContext before = ctx;
  CallOriginal<71>(ctx, base);
  std::string text;
  if ((tag & ~0x800u) != kNameFieldTag || !mods::ReadGuestText(destination, 4096, text) ||
      text.size() < mods::kNameKey || mods::SubstituteLongSchoolName(destination) != destination) {
    return;
  }
  for (uint32_t school = 0; school < kSchools; ++school) mods::LoadLongSchoolName(before, school);
}

// The end-zone art's parameters: the value of "EndZone1String" gets the whole name.
GUEST_HOOK(EndZoneNameHook, 0x881E86B0) {
  std::string name;
  if (mods::ReadGuestText(mods::HookArg(ctx, 4), 16, name) && name == "EndZone1String") {
    ctx.r5 = mods::SubstituteLongSchoolName(mods::HookArg(ctx, 5));
  }
  CallOriginal<186>(ctx, base);
}
