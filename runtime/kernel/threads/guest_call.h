// Calling guest functions from host code: APC delivery, interrupt callbacks,
// the command processor and the module loader all go through GuestCall.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/binding/ppc_context.h"

// Calls the guest function at `address` with up to 8 arguments (r3..r10) on
// a copy of the caller's context whose stack starts 256 bytes below the
// caller's r1 (rounded down to 16), with lr 0; answers the copy's r3.
// Nothing of the copy flows back into the caller. A missing function logs
// "GuestCall: no function at %08X (lr %08X)" and stops the process with an
// illegal-instruction trap (crash report, exit code 0xC000001D).
uint64_t GuestCall(PPCContext& caller, uint32_t address, std::initializer_list<uint64_t> args);
uint64_t GuestCallN(PPCContext& caller, uint32_t address, const uint64_t* args, int count);

// The recompiled body at `address`; when there is none, logs the GuestCall
// line with `lr` and stops with an illegal-instruction trap.
PPCFunc* GuestFunctionOrStop(uint32_t address, uint32_t lr);

// Runs one dequeued APC on the calling thread: a KAPC record's kernel
// routine (when it has a body) and then its normal routine as the record
// holds it afterwards, or a plain routine with its three arguments.
void RunApcEntry(PPCContext& ctx, const kernel::ApcEntry& entry);
