// XamUserReadProfileSettings: every setting answered with its id and type
// and a zero value, except the one the games ask for a number (100).
#include <cstring>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/overlapped.h"
#include "services/xam/user/profile_settings.h"
#include "services/xam/user/user_state.h"

namespace {
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoSuchUser = 1317;
constexpr uint32_t kSettingSize = 40;
constexpr uint32_t kSettingWithValue100 = 0x1004000E;

}  // namespace

// The mask 0xD ignores bit 1 of the type, so one comparison matches both 4 (0100) and 6 (0110) but
// not 5. For one user, the id 0x40640000 has type 4 and size 0x064, so it needs 8 + 40 + 100 = 148
// bytes.
uint64_t ProfileSettingsNeededBytes(uint32_t users, const uint32_t* ids, uint32_t count) {
  uint64_t needed = 8 + uint64_t{users} * count * kSettingSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (((ids[i] >> 28) & 0xD) == 4) needed += uint64_t{users} * ((ids[i] >> 16) & 0xFFF);
  }
  return needed;
}

// The arguments and the buffer size are checked before the user, so a title can ask for the needed
// size while nobody is signed in.
GUEST_IMPORT(XamUserReadProfileSettings) {
  const uint32_t user_index = GuestArg32(ctx.r4);
  const uint32_t xuid_count = GuestArg32(ctx.r5);
  const uint32_t xuids = GuestArg32(ctx.r6);
  const uint32_t id_count = GuestArg32(ctx.r7);
  const uint32_t id_array = GuestArg32(ctx.r8);
  const uint32_t size_address = GuestArg32(ctx.r9);
  const uint32_t results = GuestArg32(ctx.r10);
  // The limit of 32 ids also bounds the ids array on the stack below. The ull factors keep the
  // length products in 64 bits, so a huge xuid_count can't wrap to a small range that passes.
  if (size_address == 0 || id_array == 0 || id_count == 0 || id_count > 32 ||
      !GuestRangeValid(size_address, 4) || !GuestRangeValid(id_array, 4ull * id_count) ||
      (xuid_count != 0 && (xuids == 0 || !GuestRangeValid(xuids, 8ull * xuid_count)))) {
    ctx.r3 = kErrorInvalidParameter;
    return;
  }
  uint32_t ids[32];
  for (uint32_t i = 0; i < id_count; ++i) ids[i] = LoadBE32(GuestToHost(id_array + 4 * i));
  const uint32_t users = xuid_count == 0 ? 1 : xuid_count;
  const uint64_t needed = ProfileSettingsNeededBytes(users, ids, id_count);
  const uint32_t available = LoadBE32(GuestToHost(size_address));
  // The size is reported to the guest in 32 bits, so a larger one must be refused before the cast
  // below would cut it.
  if (needed > 0xFFFFFFFFull) {
    ctx.r3 = kErrorInvalidParameter;
    return;
  }
  // A null results address is a size query: it gets the needed size and error 122, like a buffer
  // that is too small.
  if (results == 0 || available < needed || !GuestRangeValid(results, needed)) {
    StoreBE32(GuestToHost(size_address), static_cast<uint32_t>(needed));
    ctx.r3 = kErrorInsufficientBuffer;
    return;
  }
  // Registers r3 to r10 hold the first eight arguments; the ninth is fetched through the stack
  // pointer.
  const uint32_t overlapped = GuestNinthArg(ctx.r1);
  // The user index matters only without an XUID list; with a list, neither the index nor the
  // sign-in state is checked.
  if (xuid_count == 0 && !(user_index == 0 && UserSignedIn())) {
    ctx.r3 = CompleteOverlapped(overlapped, kErrorNoSuchUser, 0, 0xFFFFFFFF);
    return;
  }
  uint8_t* base_out = GuestToHost(results);
  // Everything not stored below stays zero, including the values and the variable-size data space
  // after the records.
  std::memset(base_out, 0, static_cast<size_t>(needed));
  StoreBE32(base_out, users * id_count);
  // The guest follows this pointer, so it must be a guest address and not a host one.
  StoreBE32(base_out + 4, results + 8);
  uint8_t* setting = base_out + 8;
  // Records are grouped by user: with 3 ids, user 1's id 2 is record 5, at offset 8 + 40 * 5 =
  // 208.
  for (uint32_t u = 0; u < users; ++u) {
    for (uint32_t i = 0; i < id_count; ++i, setting += kSettingSize) {
      StoreBE32(setting, 1);
      if (xuid_count > 0) {
        // Copied without a byte swap, since source and destination are both guest memory in the
        // same byte order.
        std::memcpy(setting + 8, GuestToHost(xuids + 8 * u), 8);
      } else {
        StoreBE32(setting + 8, user_index);
      }
      StoreBE32(setting + 16, ids[i]);
      setting[24] = static_cast<uint8_t>(ids[i] >> 28);
      if (ids[i] == kSettingWithValue100) StoreBE32(setting + 32, 100);
    }
  }
  ctx.r3 = CompleteOverlapped(overlapped, 0, static_cast<uint32_t>(needed), 0xFFFFFFFF);
}
