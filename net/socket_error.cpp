/*
 * Keeps one error number per thread, so a failing call leaves other threads' errors alone.
 */
#include "net/socket_error.h"

namespace {
thread_local int t_last_socket_error = 0;
}

int LastSocketError() { return t_last_socket_error; }
void SetLastSocketError(int error) { t_last_socket_error = error; }

void FailSocketCall(PPCContext& ctx, int error) {
  t_last_socket_error = error;
  ctx.r3 = ~0ull;
}
