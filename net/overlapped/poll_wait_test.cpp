// The poll thread's wait for readable sockets, on raw loopback sockets: what
// it answers with and without the look at the waiting byte counts first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "net/overlapped/poll_wait.h"
#include "net/test_support/socket_helpers.h"

namespace {
using overlapped::ReadableWait;

class PollWait : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  void SetUp() override {
    for (int i = 0; i < 2; ++i) sockets_[i] = nettest::RawLoopbackSocket(&at_[i]);
  }
  void TearDown() override {
    for (SOCKET s : sockets_) {
      if (s != INVALID_SOCKET) closesocket(s);
    }
  }
  // A datagram of `length` bytes to socket i, from the other one; true once it
  // can be seen waiting (a select that waits up to 5 s).
  bool Send(int i, int length) {
    const char data[16] = {7};
    if (sendto(sockets_[1 - i], data, length, 0, reinterpret_cast<const sockaddr*>(&at_[i]), sizeof at_[i]) != length) {
      return false;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(sockets_[i], &set);
    timeval wait{5, 0};
    return select(0, &set, nullptr, nullptr, &wait) == 1;
  }
  fd_set Both() const {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(sockets_[0], &set);
    FD_SET(sockets_[1], &set);
    return set;
  }
  std::vector<SOCKET> Members(const fd_set& set) const { return {set.fd_array, set.fd_array + set.fd_count}; }
  SOCKET sockets_[2] = {INVALID_SOCKET, INVALID_SOCKET};
  sockaddr_in at_[2] = {};
};

// With and without the look at the counts first, the wait answers the same.
TEST_F(PollWait, AnswersTheReadableSocketsOnly) {
  struct Case {
    const char* what;
    int length;  // of the datagram to socket 1; -1: none
    int answer;
  };
  const Case cases[] = {
      {"a datagram waiting", 10, 1},
      {"an empty datagram waiting (a count of 0)", 0, 1},
      {"nothing waiting: the time runs out", -1, 0},
  };
  for (const bool expect_data : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (expect_data ? ", data expected" : ""));
      if (c.length >= 0) {
        ASSERT_TRUE(Send(1, c.length));
      }
      ReadableWait wait;
      fd_set set = Both();
      ASSERT_EQ(wait.Wait(&set, expect_data), c.answer);
      if (c.answer == 1) {
        EXPECT_EQ(Members(set), std::vector<SOCKET>{sockets_[1]});
        char buffer[16];
        ASSERT_EQ(recv(sockets_[1], buffer, sizeof buffer, 0), c.length);
      }
    }
  }
}

// Once a select has run, the counts answer first while data is expected: a
// socket with only an empty datagram waiting (a count of 0) is then left out
// while another has bytes, and found by select when none has.
TEST_F(PollWait, TheCountsAnswerFirstWhileDataIsExpected) {
  ReadableWait wait(std::chrono::hours(1));
  ASSERT_TRUE(Send(0, 10));
  fd_set set = Both();
  ASSERT_EQ(wait.Wait(&set, true), 1);  // the first wait selects
  ASSERT_TRUE(Send(1, 0));
  set = Both();
  ASSERT_EQ(wait.Wait(&set, true), 1);
  EXPECT_EQ(Members(set), std::vector<SOCKET>{sockets_[0]});
  set = Both();
  ASSERT_EQ(wait.Wait(&set, false), 2) << "without data expected the wait selects";
  char buffer[16];
  ASSERT_EQ(recv(sockets_[0], buffer, sizeof buffer, 0), 10);
  set = Both();
  ASSERT_EQ(wait.Wait(&set, true), 1);
  EXPECT_EQ(Members(set), std::vector<SOCKET>{sockets_[1]});
}

// With the default bound a select still runs now and then while the counts
// keep answering, so the empty datagram is seen.
TEST_F(PollWait, AnEmptyDatagramIsNotStarvedByCounts) {
  ASSERT_TRUE(Send(0, 10));
  ReadableWait wait;
  fd_set first;
  FD_ZERO(&first);
  FD_SET(sockets_[0], &first);
  ASSERT_EQ(wait.Wait(&first, true), 1);  // a select, the first wait's
  ASSERT_TRUE(Send(1, 0));
  bool seen = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!seen && std::chrono::steady_clock::now() < give_up) {
    fd_set set = Both();
    ASSERT_GE(wait.Wait(&set, true), 1);
    const std::vector<SOCKET> ready = Members(set);
    seen = std::find(ready.begin(), ready.end(), sockets_[1]) != ready.end();
  }
  EXPECT_TRUE(seen);
}

TEST_F(PollWait, AClosedSocketFailsTheWait) {
  fd_set set = Both();
  closesocket(sockets_[1]);
  sockets_[1] = INVALID_SOCKET;
  ReadableWait wait;
  EXPECT_EQ(wait.Wait(&set, true), -1);
}

}  // namespace
