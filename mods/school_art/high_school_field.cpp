/*
 * Swaps the texels of a stadium's field texture for the plain field's once the game has loaded the
 * stadium. The hook lets the original load run first, then goes on only for the one expected
 * caller during a high-school game. Two guest lookups lead from the resource object to the
 * texture, the copy is planned from both fetch constants, and the references taken on the way are
 * dropped. One scratch block serves the lookups, so a mutex lets one replacement run at a time.
 */
#include "mods/school_art/high_school_field.h"

#include <cstring>
#include <mutex>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_art/field_copy.h"
#include "mods/school_art/guest_objects.h"
#include "mods/school_art/plain_field.h"
#include "mods/team_logos/logo_pictures.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

// The scratch block holds the first lookup's record at 0, the second's at 16 and the file name
// from 32 on.
constexpr uint32_t kScratchBytes = 128, kScratchName = 32, kScratchSecondRecord = 16;
constexpr uint32_t kFindResourceEntry = 15, kFindTextureEntry = 7;
constexpr uint32_t kTextureOfObject = 12, kHeaderOfTexture = 48;
constexpr uint32_t kStadiumLoadCaller = 0x82528F20;

std::mutex& FieldMutex() {
  static std::mutex mutex;
  return mutex;
}

FetchConstant FetchAt(uint32_t address) {
  FetchConstant f;
  for (int i = 0; i < 6; ++i) f.word[i] = PeekGuestWord(address + 4 * i);
  return f;
}

// The guest address of a whole physical range, 0 unless both its ends map
// to one committed run (the fetch words hold physical addresses).
uint32_t GuestRangeOfPhysical(uint32_t physical, uint32_t bytes) {
  // Without this, bytes - 1 would wrap round for an empty range.
  if (bytes == 0) return 0;
  const uint32_t first = PhysicalToGuest(physical);
  const uint32_t last = PhysicalToGuest(physical + (bytes - 1));
  // The two ends must be as far apart in guest addresses as in physical ones, or one memmove could
  // not cover the range.
  if (first == 0 || last == 0 || last - first != bytes - 1) return 0;
  return GuestRangeCommitted(first, bytes) ? first : 0;
}

// The copy into the texture object o2; true when the field was replaced.
bool CopyPlainField(uint32_t texture_object) {
  const PlainField& x = LoadPlainField();
  if (x.address == 0) return false;
  const uint32_t q = PeekGuestWord(texture_object + kTextureOfObject);
  const uint32_t t = q == 0 ? 0 : PeekGuestWord(q + kHeaderOfTexture);
  if (t == 0) return false;
  const std::optional<FieldCopy> c = PlanFieldCopy(FetchAt(x.address + kXprFetchOffset),
                                                   PeekGuestWord(x.address + 4), x.length,
                                                   FetchAt(t + kTextureFetchOffset));
  if (!c) return false;
  const uint32_t base_to = GuestRangeOfPhysical(c->base_to, c->base_bytes);
  const uint32_t mip_to = c->mip_bytes == 0 ? 0 : GuestRangeOfPhysical(c->mip_to, c->mip_bytes);
  // Both targets are checked before the first write, so a bad mip range can't leave a texture with
  // only its base level replaced.
  if (base_to == 0 || (c->mip_bytes != 0 && mip_to == 0)) return false;
  std::memmove(GuestToHost(base_to), GuestToHost(x.address + c->base_from), c->base_bytes);
  if (c->mip_bytes != 0) std::memmove(GuestToHost(mip_to), GuestToHost(x.address + c->mip_from), c->mip_bytes);
  return true;
}

}  // namespace

std::string StadiumNameAt(uint32_t address) {
  std::string name;
  // A name that fills all 16 bytes needs no NUL after it.
  for (uint32_t i = 0; i < kFieldNameMax; ++i) {
    char c = 0;
    if (!PeekGuestBytes(address + i, &c, 1) || c == 0) break;
    name.push_back(c);
  }
  return name;
}

bool KeepsItsField(const std::string& name) {
  for (const char* prefix : {"HS", "PRCFLD", "PRAC"}) {
    // A name shorter than the prefix never matches: "H" is not taken for "HS".
    if (name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  return false;
}

void ReplaceStadiumField(PPCContext& ctx, uint32_t name_address, uint32_t resources) {
  const std::string name = StadiumNameAt(name_address);
  if (KeepsItsField(name)) return;
  // Held across the guest calls: the scratch block is shared.
  std::lock_guard<std::mutex> hold(FieldMutex());
  // Allocated on the first use and then kept; a failed allocation is kept too, and later calls
  // return at the check below.
  static const uint32_t scratch = RuntimeHeapAlloc(kScratchBytes, 16);
  if (scratch == 0) return;
  const std::string file = name + "FIELD_GRASS.xpr";
  // The longest name fits: 16 bytes, 15 for the suffix and the NUL make 32, which ends at offset
  // 64 of 128.
  std::memcpy(GuestToHost(scratch + kScratchName), file.c_str(), file.size() + 1);

  const uint32_t find = ObjectFunction(resources, kFindResourceEntry);
  if (find == 0) return;
  // The lookup gets the address for its record as first argument and the object second; what it
  // returns is read as the record's address.
  const uint32_t a = static_cast<uint32_t>(GuestCall(ctx, find, {scratch, resources}));
  const uint32_t o1 = PeekGuestWord(a);
  const uint32_t texture_of = o1 == 0 ? 0 : ObjectFunction(o1, kFindTextureEntry);
  if (texture_of != 0) {
    const uint32_t b = static_cast<uint32_t>(
        GuestCall(ctx, texture_of, {scratch + kScratchSecondRecord, o1, scratch + kScratchName}));
    const uint32_t o2 = b == 0 ? 0 : PeekGuestWord(b);
    if (o2 != 0) {
      if (CopyPlainField(o2))
        Log("game mods: a high school game in %s: its field without the school's art", name.c_str());
      // Dropped only after the copy, so the texture's reference is still held while its texels are
      // written. The outer record follows last, whether or not a texture was found.
      DropRecordReference(ctx, b);
    }
  }
  DropRecordReference(ctx, a);
}

}  // namespace mods

// After the game loaded a stadium for a high-school game (its call from
// 0x82528F20; r5 the stadium's name, r24 the caller's resource object).
GUEST_HOOK(HighSchoolFieldHook, 0x82352648) {
  // The registers are read before the original runs, since it may overwrite them.
  const uint32_t lr = mods::HookLr(ctx);
  const uint32_t name = mods::HookArg(ctx, 5);
  const uint32_t resources = static_cast<uint32_t>(GuestRegister(ctx, 24));
  CallOriginal<6>(ctx, base);
  if (lr != mods::kStadiumLoadCaller || resources == 0 || mods::HighSchoolGame.load() == 0) return;
  mods::ReplaceStadiumField(ctx, name, resources);
}
