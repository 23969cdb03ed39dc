// XAM housekeeping calls: system version, notification placement, launch
// data, overlapped results, the message box and the debugger break.
#include <windows.h>

#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/overlapped.h"
#include "runtime/log/log.h"

namespace {

uint32_t Arg(uint64_t reg) { return static_cast<uint32_t>(reg); }

// Address 0 marks an output the caller doesn't want and is skipped.
void StoreWord(uint32_t address, uint32_t value) {
  if (address && GuestRangeValid(address, 4)) StoreBE32(GuestToHost(address), value);
}

// A guest UTF-16 text narrowed to the low byte of each unit; null reads as
// empty, so no guest address 0 is read.
std::string NarrowGuestText(uint32_t address) {
  std::string out;
  if (address == 0) return out;
  // At most 1024 units are read, which bounds a text without a terminator. Checking each unit
  // separately lets a text end right at the edge of valid memory.
  for (uint32_t i = 0; i < 1024 && GuestRangeValid(address + 2ull * i, 2); ++i) {
    const uint16_t unit = LoadBE16(GuestToHost(address + 2 * i));
    if (unit == 0) break;
    out += static_cast<char>(unit & 0xFF);
  }
  return out;
}

constexpr uint32_t kErrorNotFound = 1168;

}  // namespace

GUEST_IMPORT(XamGetSystemVersion) { ctx.r3 = 0x20449700; }

GUEST_IMPORT(XNotifyPositionUI) {}

GUEST_IMPORT(XamLoaderGetLaunchDataSize) {
  StoreWord(Arg(ctx.r3), 0);
  ctx.r3 = kErrorNotFound;
}

GUEST_IMPORT(XamLoaderGetLaunchData) { ctx.r3 = kErrorNotFound; }

GUEST_IMPORT(XamLoaderSetLaunchData) { ctx.r3 = 0; }

GUEST_IMPORT(XamGetOverlappedResult) {
  const uint32_t overlapped = Arg(ctx.r3), length_out = Arg(ctx.r4);
  const bool wait = Arg(ctx.r5) != 0;
  if (!GuestRangeValid(overlapped, 28)) {
    ctx.r3 = 87;
    return;
  }
  // A waiting caller polls the first word of this record, sleeping 1 ms between looks, and goes on
  // only after another thread has completed it. Without the wait flag the result may still be
  // kErrorIoPending.
  const uint8_t* record = GuestToHost(overlapped);
  while (wait && LoadBE32(record) == kErrorIoPending) Sleep(1);
  StoreWord(length_out, LoadBE32(record + 4));
  ctx.r3 = LoadBE32(record);
}

GUEST_IMPORT(XMsgCompleteIORequest) {
  // The order changes here: r6 is the length and goes third, r5 is the extended error and goes
  // last.
  CompleteOverlapped(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r6), Arg(ctx.r5));
  ctx.r3 = 0;
}

GUEST_IMPORT(XamShowMessageBoxUI) {
  const uint32_t buttons = Arg(ctx.r6), focus = Arg(ctx.r8), result = Arg(ctx.r10);
  const uint32_t sp = Arg(ctx.r1);
  // An unreadable stack slot counts as no record, and the completion below then returns its
  // result, 0, directly.
  const uint32_t overlapped = GuestRangeValid(sp + 84ull, 4) ? LoadBE32(GuestToHost(sp + 84)) : 0;
  Log("xam: message box '%s': '%s' (%u buttons), answered %u", NarrowGuestText(Arg(ctx.r4)).c_str(),
      NarrowGuestText(Arg(ctx.r5)).c_str(), buttons, focus);
  // The focused button is stored before the record completes, so a thread woken by the completion
  // finds the answer in place.
  StoreWord(result, focus);
  ctx.r3 = CompleteOverlapped(overlapped, 0, 0, 0xFFFFFFFF);
}

GUEST_IMPORT(DbgBreakPoint) { Log("game: breakpoint, lr %08X", Arg(ctx.lr)); }
