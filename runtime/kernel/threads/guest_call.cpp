/*
 * Enters guest functions from host code and runs dequeued APCs through the same path. GuestCall
 * hands its list to GuestCallN, which finds the body, prepares a copied context and reads the
 * answer from the copy. RunApcEntry builds on GuestCall for both kinds of APC.
 */
#include "runtime/kernel/threads/guest_call.h"

#include <cstring>

#include "runtime/binding/call_indirect.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

// Offsets in a guest KAPC record.
namespace {
constexpr uint32_t kKapcKernelRoutine = 16;
constexpr uint32_t kKapcNormalRoutine = 24;
constexpr uint32_t kKapcNormalContext = 28;
constexpr uint32_t kKapcArgument1 = 32;
constexpr uint32_t kKapcArgument2 = 36;

// Kept out of line and marked cold so that the usual path of a guest call holds only the null
// test.
[[noreturn, gnu::noinline, gnu::cold]] void NoGuestFunction(uint32_t address, uint32_t lr) {
  Log("GuestCall: no function at %08X (lr %08X)", address, lr);
  __builtin_trap();  // illegal instruction; the crash report follows
}
}  // namespace

PPCFunc* GuestFunctionOrStop(uint32_t address, uint32_t lr) {
  PPCFunc* body = FindGuestFunction(address);
  if (body == nullptr) [[unlikely]]
    NoGuestFunction(address, lr);
  return body;
}

uint64_t GuestCallN(PPCContext& caller, uint32_t address, const uint64_t* args, int count) {
  const uint32_t caller_lr = static_cast<uint32_t>(caller.lr);
  PPCFunc* body = GuestFunctionOrStop(address, caller_lr);
  alignas(64) PPCContext copy;
  std::memcpy(static_cast<void*>(&copy), &caller, sizeof(copy));
  // Example: r1 0x70000108 is rounded down to 0x70000100, and the callee starts at 0x70000000.
  copy.r1 = (static_cast<uint32_t>(caller.r1) & ~15u) - 256u;
  // Arguments past the eighth are dropped; registers without an argument keep the caller's values.
  for (int i = 0; i < count && i < 8; ++i) GuestRegister(copy, 3 + i) = args[i];
  copy.lr = 0;
  RecordEvent("guest call", address, caller_lr);
  body(copy, GuestBase());
  return copy.r3;
}

uint64_t GuestCall(PPCContext& caller, uint32_t address, std::initializer_list<uint64_t> args) {
  return GuestCallN(caller, address, args.begin(), static_cast<int>(args.size()));
}

void RunApcEntry(PPCContext& ctx, const kernel::ApcEntry& entry) {
  if (entry.kapc == 0) {
    GuestCall(ctx, entry.routine, {entry.argument1, entry.argument2, entry.argument3});
    return;
  }
  const uint32_t a = entry.kapc;  // its inserted flag was cleared when it left the queue
  const uint32_t kernel_routine = LoadBE32(GuestToHost(a + kKapcKernelRoutine));
  // A kernel routine without a body is skipped, whereas a missing normal routine stops the process
  // in GuestCall.
  if (kernel_routine != 0 && FindGuestFunction(kernel_routine) != nullptr) {
    // Passes the addresses of the record's fields, not their values, so the kernel routine can
    // change what runs next.
    GuestCall(ctx, kernel_routine,
              {a, a + kKapcNormalRoutine, a + kKapcNormalContext, a + kKapcArgument1,
               a + kKapcArgument2});
  }
  // Must be read after the kernel routine, which may have replaced the routine or set it to 0 to
  // cancel it.
  const uint32_t normal_routine = LoadBE32(GuestToHost(a + kKapcNormalRoutine));
  if (normal_routine != 0) {
    GuestCall(
        ctx, normal_routine,
        {LoadBE32(GuestToHost(a + kKapcNormalContext)), LoadBE32(GuestToHost(a + kKapcArgument1)),
         LoadBE32(GuestToHost(a + kKapcArgument2))});
  }
}
