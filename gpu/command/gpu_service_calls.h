// What the GPU front end needs of the kernel's thread machinery: a service
// thread (a host thread with a guest context of its own) and a call into a
// guest function.
#pragma once
#include <cstdint>

#include "runtime/ppc_context.h"

void StartGpuServiceThread(const char* name, void (*body)(PPCContext&));
void CallGuestFunction(PPCContext& context, uint32_t address, uint64_t r3, uint64_t r4);
