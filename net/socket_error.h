// Each thread's last socket error, as the guest's WSAGetLastError reads it.
// Every guest thread is a host thread, so a thread-local value serves.
#pragma once
#include <cstdint>

#include "runtime/binding/ppc_context.h"

int LastSocketError();
void SetLastSocketError(int error);

// The failure answer of a socket call: r3 = -1 in all 64 bits, the error
// kept for WSAGetLastError.
void FailSocketCall(PPCContext& ctx, int error);

// Error numbers the network library answers itself.
constexpr int kWsaEfault = 10014;
constexpr int kWsaEinval = 10022;
constexpr int kWsaEnotsock = 10038;
constexpr int kWsaEnetdown = 10050;
