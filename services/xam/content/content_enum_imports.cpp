// The enumerator imports: content packages of a user, the aggregate
// enumerator (items fetched through the content message), the system
// enumerator (the online server record), XamEnumerate and the private-state
// lookup; and the content app's message.
#include <cstring>

#include "net/online_settings.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/overlapped.h"
#include "runtime/log/log.h"
#include "services/xam/content/content_enum.h"
#include "services/xam/content/guest_words.h"
#include "services/xam/content/content_messages.h"
#include "services/xam/user/local_profile_store.h"

namespace {

constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorFunctionFailed = 1627;
constexpr uint32_t kStatusInvalidHandleValue = 0xC0000008;
// Error 18 (0x12) in HRESULT form, the message's counterpart to kErrorNoMoreFiles.
constexpr uint32_t kHresultNoMoreFiles = 0x80070012;
constexpr uint32_t kContentHresultInvalidArg = 0x80070057;
constexpr uint32_t kAggregateItemSize = 312;
constexpr uint32_t kServerRecordSize = 208;
// The package data, then the 8-byte xuid at 312 and the 4-byte title id at 320: 312 + 8 + 4 = 324.
constexpr uint32_t kMessageItemSize = 324;

}  // namespace

// Scans the folders once, here; XamEnumerate then pages through the collected list, so later
// changes on disk don't show. A device other than 0 or the hard drive still gets a handle, with an
// empty list.
GUEST_IMPORT(XamContentCreateEnumerator) {
  const uint32_t user_index = GuestArg32(ctx.r3);
  const uint32_t device = GuestArg32(ctx.r4);
  const uint32_t type = GuestArg32(ctx.r5);
  auto* e = new ContentEnum();  // kernel objects live until the process ends
  e->items_per_call = GuestArg32(ctx.r7) ? GuestArg32(ctx.r7) : 1;
  if (device == 0 || device == kHardDriveDevice) {
    // Indices 0 and 255 both mean the local profile, whose packages come before those stored under
    // xuid 0. The test for a zero xuid keeps that folder from being listed twice.
    if (user_index == 0 || user_index == 255) {
      const uint64_t xuid = GetLocalProfile().xuid;
      ListPackages(xuid, type, e->items);
      if (xuid != 0) ListPackages(0, type, e->items);
    } else {
      ListPackages(0, type, e->items);
    }
  }
  Log("content: enumerate user %u device %u type %08X flags %08X count %u -> %zu package(s), lr "
      "%08X",
      user_index, device, type, GuestArg32(ctx.r6), GuestArg32(ctx.r7), e->items.size(),
      GuestArg32(ctx.lr));
  // Multiplied in 64 bits and capped, so a huge count can't wrap to a small buffer size.
  const uint64_t buffer_size = uint64_t{e->items_per_call} * kContentDataSize;
  StoreGuestWord(GuestArg32(ctx.r8), buffer_size > 0xFFFFFFFFull ? 0xFFFFFFFFu
                                                     : static_cast<uint32_t>(buffer_size));
  StoreGuestWord(GuestArg32(ctx.r9), CreateHandle(e));
  ctx.r3 = 0;
}

GUEST_IMPORT(XamContentAggregateCreateEnumerator) {
  const uint64_t owner = ctx.r3;
  const uint32_t device = GuestArg32(ctx.r4);
  const uint32_t type = GuestArg32(ctx.r5);
  auto* e = new ContentEnum();
  e->item_size = kAggregateItemSize;
  // The state holds the app number and the message id that HandleContentMessage answers, with the
  // handle added at 24 once CreateHandle has made it. If the allocation fails the enumerator still
  // works, but XamGetPrivateEnumStructureFromHandle refuses it.
  e->private_state = RuntimeHeapAlloc(28, 16);
  if (e->private_state != 0) {
    StoreBE32(GuestToHost(e->private_state), 0xFE);
    StoreBE32(GuestToHost(e->private_state + 4), 0x0002000E);
  }
  if (device == 0 || device == kHardDriveDevice) {
    // Owners 0 and all ones name no profile, so just the xuid 0 folder is listed for them.
    if (owner != 0 && owner != ~0ull) ListPackages(owner, type, e->items);
    ListPackages(0, type, e->items);
  }
  Log("content: aggregate enumerate owner %016llX device %u type %08X -> %zu package(s)",
      static_cast<unsigned long long>(owner), device, type, e->items.size());
  const uint32_t handle = CreateHandle(e);
  if (e->private_state != 0) StoreBE32(GuestToHost(e->private_state + 24), handle);
  StoreGuestWord(GuestArg32(ctx.r6), handle);
  ctx.r3 = 0;
}

GUEST_IMPORT(XamCreateEnumeratorHandle) {
  auto* e = new ContentEnum();
  e->items_per_call = GuestArg32(ctx.r8) ? GuestArg32(ctx.r8) : 1;
  // A size of 0 still asks for 4 bytes, because a private_state of 0 reads as no state in the
  // lookup by handle.
  e->private_state = RuntimeHeapAlloc(GuestArg32(ctx.r7) ? GuestArg32(ctx.r7) : 4, 16);
  if (GuestArg32(ctx.r5) == 0x58039 && GuestArg32(ctx.r4) == 0xFC && IsOnline()) {
    std::vector<uint8_t> record(kServerRecordSize, 0);
    const uint32_t address = ServerAddress();
    // Copied as it lies in host memory, without the byte swap of the StoreBE calls.
    std::memcpy(record.data(), &address, 4);
    e->raw_items.push_back(std::move(record));
    e->item_size = kServerRecordSize;
  }
  Log("content: system enumerator (app %X, messages %X/%X, %u-byte state, %u per call) -> %zu "
      "item(s), lr %08X",
      GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
      GuestArg32(ctx.r8), e->raw_items.size(), GuestArg32(ctx.lr));
  StoreGuestWord(GuestArg32(ctx.r10), CreateHandle(e));
  ctx.r3 = 0;
}

GUEST_IMPORT(XamGetPrivateEnumStructureFromHandle) {
  ContentEnum* e = ContentEnumFromHandle(GuestArg32(ctx.r3));
  const uint32_t state = e ? e->private_state : 0;
  StoreGuestWord(GuestArg32(ctx.r4), state);
  ctx.r3 = state != 0 ? 0 : kStatusInvalidHandleValue;
}

// next_index lives in the enumerator, so successive calls continue where the last one stopped.
// With 5 packages, 2 per call and a big enough buffer the counts are 2, 2, 1 and then 0 with error
// 18.
GUEST_IMPORT(XamEnumerate) {
  const uint32_t overlapped = GuestArg32(ctx.r8);
  ContentEnum* e = ContentEnumFromHandle(GuestArg32(ctx.r3));
  if (!e) {
    ctx.r3 = CompleteOverlapped(overlapped, kErrorFunctionFailed, 0, 0xFFFFFFFF);
    return;
  }
  const uint32_t buffer = GuestArg32(ctx.r5);
  const uint32_t size = GuestArg32(ctx.r6);
  uint32_t n = std::min(size / e->item_size, e->items_per_call);
  // The range for the n items is checked before the first write. A bad or too small buffer ends as
  // no more files with next_index unmoved, so no item is lost.
  if (n != 0 && (buffer == 0 || !GuestRangeValid(buffer, uint64_t{n} * e->item_size))) n = 0;
  uint32_t count = 0;
  const uint32_t title = TitleId();
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* slot = GuestToHost(buffer + i * e->item_size);
    if (e->raw_items.empty()) {
      if (e->next_index >= e->items.size()) break;
      WriteContentData(slot, e->items[e->next_index]);
      if (e->item_size > kContentDataSize) StoreBE32(slot + kContentDataSize, title);
    } else {
      if (e->next_index >= e->raw_items.size()) break;
      const std::vector<uint8_t>& raw = e->raw_items[e->next_index];
      std::memset(slot, 0, e->item_size);
      std::memcpy(slot, raw.data(), std::min<size_t>(raw.size(), e->item_size));
    }
    ++e->next_index;
    ++count;
  }
  StoreGuestWord(GuestArg32(ctx.r7), count);
  const uint32_t result = count > 0 ? 0 : kErrorNoMoreFiles;
  ctx.r3 = overlapped ? CompleteOverlapped(overlapped, result, count, 0xFFFFFFFF) : result;
}

// Hands out one item per message and moves the same next_index as XamEnumerate. A wrong handle, a
// buffer under 324 bytes and an exhausted list give the same answer: no more files, with 0 stored
// as the count.
uint32_t HandleContentMessage(uint32_t message, uint32_t parameter_block) {
  if (message != 0x0002000E) {
    Log("content: message %X isn't known", message);
    return kContentHresultInvalidArg;
  }
  if (!GuestRangeValid(parameter_block, 28)) return kHresultNoMoreFiles;
  const uint8_t* p = GuestToHost(parameter_block);
  // The block holds the address of the handle, not the handle itself, hence the two loads.
  ContentEnum* e = ContentEnumFromHandle(LoadGuestWord(LoadBE32(p + 8)));
  const uint32_t buffer = LoadBE32(p + 12);
  const uint32_t size = LoadBE32(p + 16);
  bool written = false;
  if (e && size >= kMessageItemSize && buffer != 0 && GuestRangeValid(buffer, size) &&
      e->next_index < e->items.size()) {
    uint8_t* out = GuestToHost(buffer);
    std::memset(out, 0, size);
    WriteContentData(out, e->items[e->next_index]);
    StoreBE64(out + 312, GetLocalProfile().xuid);
    StoreBE32(out + 320, TitleId());
    ++e->next_index;
    written = true;
  }
  StoreGuestWord(LoadBE32(p + 24), written ? 1 : 0);
  return written ? 0 : kHresultNoMoreFiles;
}
