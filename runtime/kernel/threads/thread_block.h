// The guest memory of one guest thread: one zeroed, 4096-aligned block from
// the runtime heap holding its processor control region (what r13 points
// at), its TLS area, its KTHREAD and its stack. The game reads these
// addresses and fields directly.
#pragma once
#include <cstdint>

#include "runtime/kernel/threads/guest_thread.h"

// Offsets in the PCR page and the KTHREAD (big-endian fields).
constexpr uint32_t kPcrTlsArea = 0x0;
constexpr uint32_t kPcrKthread = 0x100;
constexpr uint32_t kPcrProcessorNumber = 0x10C;  // u8
constexpr uint32_t kKthreadId = 0x14C;
constexpr uint32_t kPcrSize = 0x1000;
constexpr uint32_t kKthreadSize = 0x400;
constexpr uint32_t kMinimumGuestStack = 0x40000;  // 256 KB

// The main module's TLS information record (+4 template address, +8 data
// size, +12 template size), 0 when the image has none.
uint32_t MainModuleTlsInfo();

struct TlsLayout {
  uint32_t area_size;  // T: (data size + 511) rounded down to 256; 256 without a record
  uint32_t template_address;
  uint32_t template_size;  // bytes copied into the area (never more than T)
};
TlsLayout TlsLayoutFrom(uint32_t tls_info_address);

// The next thread id (1, 2, ...), shared by guest, service and "dpc" threads.
uint32_t NextGuestThreadId();

// Builds the thread's block with a stack of stack_size rounded up to 64 KB,
// fills thread.kthread, pcr, stack_base and stack_size, registers the
// KTHREAD as the thread's dispatcher record and enters it in the thread
// table. False when the runtime heap has no room (nothing is registered).
bool BuildGuestThreadBlock(kernel::GuestThread& thread, uint32_t stack_size);

// The context a thread starts with: every byte 0, r1 = the top of its stack
// less 256 (rounded down to 16 first when `rounded`) less `below`, r13 =
// PCR, fpscr = the host's current floating-point control word.
void InitThreadContext(PPCContext& ctx, const kernel::GuestThread& thread, bool rounded,
                       uint32_t below);
