// The test relay of one scenario (named by GV_SCENARIO_RELAY) and waiting on
// what it received.
#pragma once
#include <string>

#include "launcher/online/relay/test_support/test_relay.h"

namespace scenario {

// The relay's name, or "" when the program runs outside its CTest entry.
std::string RelayName();
// Bytes as lower-case hex digits (the relay's body_hex fields).
std::string Hex(const std::string& bytes);

class Relay : public testrelay::TestRelay {
 public:
  Relay() : TestRelay(RelayName()) {}
  // Requests received for path, and the body of the index-th one (from 0).
  int Count(const std::string& path) const;
  std::string Body(const std::string& path, int index) const;
  // Waits (generously) until at least n requests for path have come.
  bool WaitForCount(const std::string& path, int n, int timeout_ms = 20000) const;
};

}  // namespace scenario

// Skips a test that runs outside its own CTest entry and relay.
#define SCENARIO_NEEDS_RELAY(relay)                                                  \
  do {                                                                               \
    if (scenario::RelayName().empty()) GTEST_SKIP() << "run by its CTest entry only"; \
    ASSERT_TRUE((relay).running()) << "no test relay for " << scenario::RelayName(); \
  } while (0)
