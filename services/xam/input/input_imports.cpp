// The console's input imports, answered from the host's pads and keyboard.
#include <mutex>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/srw_lock.h"
#include "services/xam/input/input_devices.h"
#include "services/xam/input/input_keystrokes.h"
#include "services/xam/input/input_merge.h"

namespace {

// Win32 error codes returned to the guest in r3, where 0 means success.
constexpr uint32_t kErrorDeviceNotConnected = 1167;
constexpr uint32_t kErrorEmpty = 4306;
constexpr uint32_t kPadCount = 4;
constexpr uint32_t kAnyUser = 255;

// The last state written to the guest for one pad and the number it went out under.
struct PadRecord {
  uint32_t packet_number = 0;
  XINPUT_GAMEPAD last{};
};

// PadStateMutex guards the packet numbers, the last states and the whole
// keystroke scan. It may be held while the quit prompt's or the remote
// channel's mutex is taken, never the other way round.
SrwMutex g_pad_state_mutex;
PadRecord g_pads[kPadCount];
KeystrokeScanner g_keystrokes;

// Uses the low 32 bits of the register and maps 255 to pad 0. Other values pass unchanged, so
// callers must check against kPadCount before they index g_pads.
uint32_t PadIndex(uint64_t r3) {
  const uint32_t index = static_cast<uint32_t>(r3);
  return index == 255 ? 0 : index;
}

// A guest record the import writes or reads; null when the address is 0 or
// the range is not committed guest memory.
uint8_t* GuestRecord(uint64_t address, uint32_t size) {
  const uint32_t guest = static_cast<uint32_t>(address);
  if (guest == 0 || !GuestRangeCommitted(guest, size)) return nullptr;
  return GuestToHost(guest);
}

// Fills 16 bytes. The casts keep the bit pattern of negative axes, so -2 goes out as FF FE.
void WriteState(uint8_t* p, uint32_t packet, const XINPUT_GAMEPAD& s) {
  StoreBE32(p + 0, packet);
  StoreBE16(p + 4, s.buttons);
  StoreBE8(p + 6, s.left_trigger);
  StoreBE8(p + 7, s.right_trigger);
  StoreBE16(p + 8, static_cast<uint16_t>(s.left_x));
  StoreBE16(p + 10, static_cast<uint16_t>(s.left_y));
  StoreBE16(p + 12, static_cast<uint16_t>(s.right_x));
  StoreBE16(p + 14, static_cast<uint16_t>(s.right_y));
}

void WriteCapabilities(uint8_t* p) {
  for (int i = 0; i < 20; ++i) p[i] = 0;
  StoreBE8(p + 0, 1);  // gamepad
  StoreBE8(p + 1, 1);  // subtype gamepad
  StoreBE16(p + 2, 0);
  // Every button bit of pad_button combined: 0x03FF for the pad, thumb, shoulder, start and back
  // bits plus 0xF000 for A, B, X and Y.
  StoreBE16(p + 4, 0xF3FF);
  StoreBE8(p + 6, 0xFF);
  StoreBE8(p + 7, 0xFF);
  for (int i = 0; i < 4; ++i) StoreBE16(p + 8 + 2 * i, 0xFFC0);
  StoreBE16(p + 16, 0xFFFF);
  StoreBE16(p + 18, 0xFFFF);
}

void WriteKeystroke(uint8_t* p, const Keystroke& k) {
  StoreBE16(p + 0, k.virtual_key);
  StoreBE16(p + 2, 0);
  StoreBE16(p + 4, k.flags);
  StoreBE8(p + 6, k.user_index);
  StoreBE8(p + 7, 0);
}

}  // namespace

GUEST_IMPORT(XamInputGetState) {
  const uint32_t pad = PadIndex(ctx.r3);
  XINPUT_GAMEPAD state{};
  if (pad >= kPadCount || !MergedPadState(pad, state)) {
    ctx.r3 = kErrorDeviceNotConnected;
    return;
  }
  // Without a usable record the call still succeeds but leaves the packet number alone, so a
  // change is counted by the next call that has one.
  if (uint8_t* out = GuestRecord(ctx.r5, 16)) {
    std::lock_guard<SrwMutex> lock(g_pad_state_mutex);
    PadRecord& record = g_pads[pad];
    // Compared with the last state written, not with each input event: several changes between two
    // calls count once, and a change that was undone doesn't count.
    if (!(state == record.last)) {
      record.packet_number++;
      record.last = state;
    }
    WriteState(out, record.packet_number, state);
  }
  ctx.r3 = 0;
}

GUEST_IMPORT(XamInputGetCapabilities) {
  const uint32_t pad = PadIndex(ctx.r3);
  XINPUT_GAMEPAD state{};
  if (pad >= kPadCount || !MergedPadState(pad, state)) {
    ctx.r3 = kErrorDeviceNotConnected;
    return;
  }
  if (uint8_t* out = GuestRecord(ctx.r5, 20)) WriteCapabilities(out);
  ctx.r3 = 0;
}

GUEST_IMPORT(XamInputSetState) {
  const uint32_t pad = PadIndex(ctx.r3);
  if (pad >= kPadCount) {
    ctx.r3 = kErrorDeviceNotConnected;
    return;
  }
  InputDevices& devices = Devices();
  // Four bytes come in: the left motor's speed, then the right one's, both big-endian.
  if (const uint8_t* in = GuestRecord(ctx.r5, 4)) {
    devices.SetVibration(pad, LoadBE16(in + 0), LoadBE16(in + 2));
  }
  // Pad 0 answers success even with no host controller; the others have to be read to find out
  // whether they are connected.
  if (pad == 0) {
    ctx.r3 = 0;
    return;
  }
  XINPUT_GAMEPAD ignored{};
  ctx.r3 = devices.ReadPad(pad, ignored) ? 0 : kErrorDeviceNotConnected;
}

GUEST_IMPORT(XamInputGetKeystrokeEx) {
  const uint8_t flags = static_cast<uint8_t>(ctx.r4);
  // Passes 0 or any value with bit 0 set. Only the low 8 bits count: 2 is refused, while 0x103
  // becomes 3 and passes.
  if (flags != 0 && (flags & 1) == 0) {
    ctx.r3 = kErrorDeviceNotConnected;
    return;
  }
  uint8_t* user = GuestRecord(ctx.r3, 4);
  // With no usable user pointer, events of any pad are taken.
  const uint32_t wanted = user ? LoadBE32(user) : kAnyUser;

  // Held from the scan to the take, so that two guest threads can't mix their scans or take events
  // from a half-updated queue.
  std::lock_guard<SrwMutex> lock(g_pad_state_mutex);
  InputDevices& devices = Devices();
  for (uint32_t pad = 0; pad < kPadCount; ++pad) {
    if (wanted != kAnyUser && wanted != pad) continue;
    XINPUT_GAMEPAD state{};
    const bool connected = MergedPadState(pad, state);
    // A pad that isn't connected is passed on too, so the scanner learns of it.
    g_keystrokes.Scan(static_cast<uint8_t>(pad), connected, state, devices.TickMs());
  }
  g_keystrokes.TrimQueue();

  Keystroke k{};
  if (!g_keystrokes.Take(wanted, k)) {
    ctx.r3 = kErrorEmpty;
    return;
  }
  // The event has left the queue by now, so a call with no record still uses it up.
  if (uint8_t* out = GuestRecord(ctx.r5, 8)) WriteKeystroke(out, k);
  // Tells a caller that asked for any user which pad the event came from.
  if (user) StoreBE32(user, k.user_index);
  ctx.r3 = 0;
}
