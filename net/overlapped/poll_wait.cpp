#include "net/overlapped/poll_wait.h"

#include <windows.h>

namespace overlapped {
namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Under Wine a select that has to wait costs several calls into the Wine
// server and a wake of this thread by it, and on a loaded machine each wake
// can take a few hundred microseconds; counting the bytes waiting on a socket
// is one short call that never waits. When datagrams are flowing, the answer
// to one usually comes within a fraction of a millisecond, so the wait first
// looks at the counts for that long, yielding the processor in between, and
// only then selects for the rest of the 5 ms.
// A count of 0 may still be an empty datagram or the end of a stream, which
// only select sees: by default a select runs at least every 5 ms while the
// counts keep answering, so such a socket waits no longer than it would for a
// select's time-out.
constexpr microseconds kWatchCounts(500);

// Keeps in the set the sockets with bytes waiting; false (the set left
// alone) when none has any. Each count can cost a call into the Wine server,
// so a long set is looked at only until the deadline (the first socket
// always); select looks at the rest.
bool KeepSocketsWithData(fd_set* sockets, Clock::time_point deadline) {
  fd_set found;
  FD_ZERO(&found);
  for (u_int i = 0; i < sockets->fd_count && (i == 0 || Clock::now() < deadline); ++i) {
    u_long waiting = 0;
    if (ioctlsocket(sockets->fd_array[i], FIONREAD, &waiting) == 0 && waiting > 0) {
      FD_SET(sockets->fd_array[i], &found);
    }
  }
  if (found.fd_count == 0) return false;
  *sockets = found;
  return true;
}

long long MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<microseconds>(Clock::now() - start).count();
}
}  // namespace

int ReadableWait::Wait(fd_set* sockets, bool expect_data) {
  const Clock::time_point start = Clock::now();
  if (expect_data && start - last_select_ < select_at_least_every_) {
    const Clock::time_point deadline = start + kWatchCounts;
    do {
      if (KeepSocketsWithData(sockets, deadline)) return static_cast<int>(sockets->fd_count);
      SwitchToThread();
    } while (Clock::now() < deadline);
  }
  last_select_ = Clock::now();
  const long long spent = MicrosecondsSince(start);
  timeval wait{0, spent < kPollMicroseconds ? static_cast<long>(kPollMicroseconds - spent) : 0};
  const int result = select(0, sockets, nullptr, nullptr, &wait);
  if (result < 0) {
    const long long left = kPollMicroseconds - MicrosecondsSince(start);
    if (left > 0) Sleep(static_cast<DWORD>((left + 999) / 1000));
  }
  return result;
}

}  // namespace overlapped
