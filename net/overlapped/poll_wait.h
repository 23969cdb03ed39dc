// The poll thread's wait for data on the queued sockets: at most 5 ms,
// answering as soon as one of them is readable.
#pragma once
#include <winsock2.h>

#include <chrono>

namespace overlapped {

// The bound of one wait.
constexpr long kPollMicroseconds = 5000;

class ReadableWait {
 public:
  // While the byte counts keep answering, a select still runs at least this
  // often (an empty datagram or the end of a stream shows only to select).
  explicit ReadableWait(std::chrono::microseconds select_at_least_every = std::chrono::microseconds(kPollMicroseconds))
      : select_at_least_every_(select_at_least_every) {}

  // Waits until sockets of the set are readable or the 5 ms have passed.
  // Answers the number of readable sockets (the set then holds just those),
  // 0 when the time ran out, or -1 when select failed (a socket closed
  // meanwhile), after waiting out the time anyway so that the caller can't
  // spin. With `expect_data` (datagrams are flowing) the wait may first
  // watch the sockets' waiting byte counts for a short while (see the .cpp).
  int Wait(fd_set* sockets, bool expect_data);

 private:
  std::chrono::microseconds select_at_least_every_;
  std::chrono::steady_clock::time_point last_select_{};
};

}  // namespace overlapped
