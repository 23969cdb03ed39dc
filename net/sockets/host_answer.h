// How a guest socket call answers from a host Winsock call.
#pragma once
#include <winsock2.h>

#include "net/socket_error.h"

// A host result of SOCKET_ERROR fails the guest call with the host's error;
// any other result is the answer.
inline void AnswerFromHost(PPCContext& ctx, int result) {
  if (result == SOCKET_ERROR) {
    FailSocketCall(ctx, WSAGetLastError());
  } else {
    ctx.r3 = static_cast<uint64_t>(static_cast<int64_t>(result));
  }
}
