/*
 * Runs ParseRelayAddress and IsLoopbackHost over tables of literal addresses, with no relay or
 * network involved. The first test checks all four fields of the parsed endpoint, the second the
 * loopback decision by itself, including spellings that come close to a loopback host.
 */
#include "launcher/online/relay/relay_address.h"

#include <gtest/gtest.h>

namespace {

// One base address and the endpoint expected from it; host is compared by content, with its letter
// case kept.
struct AddressCase {
  const char* base;
  const char* host;
  int port;
  bool secure;
  bool refused;
};

TEST(RelayAddress, FormsOfTheBaseAddress) {
  const AddressCase cases[] = {
      {"http://127.0.0.1:8787", "127.0.0.1", 8787, false, false},
      {"http://localhost", "localhost", 80, false, false},
      {"http://LocalHost:81", "LocalHost", 81, false, false},
      {"http://127.9.8.7:8787/some/path", "127.9.8.7", 8787, false, false},  // atol stops at "/"
      {"http://127.0.0.1:73000", "127.0.0.1", 73000 & 0xFFFF, false, false},  // kept to 16 bits
      {"http://127.0.0.1:", "127.0.0.1", 0, false, false},
      {"http://127.0.0.1:x", "127.0.0.1", 0, false, false},
      {"http://127.0.0.1:-1", "127.0.0.1", 0xFFFF, false, false},
      {"http://[::1]:8787", "[::1]", 8787, false, false},
      {"http://[::1]", "[::1]", 80, false, false},
      // Plain HTTP to anything but this PC is refused.
      {"http://relay.example.com:8787", "relay.example.com", 8787, false, true},
      {"http://192.0.2.1", "192.0.2.1", 80, false, true},
      {"http://128.0.0.1:80", "128.0.0.1", 80, false, true},
      {"http://127.0.0.1.example.com", "127.0.0.1.example.com", 80, false, true},
      {"http://127.0.0.256", "127.0.0.256", 80, false, true},
      {"http://localhost.example.com", "localhost.example.com", 80, false, true},
      {"http://", "", 80, false, true},
      // Everything else is an HTTPS host name, taken whole.
      {"relay.example.com", "relay.example.com", 443, true, false},
      {"HTTP://127.0.0.1:8787", "HTTP://127.0.0.1:8787", 443, true, false},
      {"https://relay.example.com", "https://relay.example.com", 443, true, false},
      {"http:/", "http:/", 443, true, false},
      {"127.0.0.2", "127.0.0.2", 443, true, false},
  };
  for (const AddressCase& c : cases) {
    // Names the failing address in the output, since the checks below are the same lines for every
    // case.
    SCOPED_TRACE(c.base);
    RelayEndpoint e = ParseRelayAddress(c.base);
    EXPECT_EQ(e.host, c.host);
    EXPECT_EQ(e.port, c.port);
    EXPECT_EQ(e.secure, c.secure);
    EXPECT_EQ(e.refused, c.refused);
  }
}

TEST(RelayAddress, LoopbackHosts) {
  for (const char* yes : {"127.0.0.1", "127.255.255.255", "127.0.0.9", "localhost", "LOCALHOST", "[::1]"}) {
    EXPECT_TRUE(IsLoopbackHost(yes)) << yes;
  }
  // Each of these breaks one rule: "127.0.0" has three parts, "127.0.0.1." a dot after the fourth,
  // "127.00000.0.1" a part longer than three digits, and "::1" lacks the brackets.
  for (const char* no : {"", "127.0.0", "127.0.0.1.", ".127.0.0.1", "127.0.0.1 ", "127.00000.0.1", "1270.0.0.1",
                         "10.0.0.1", "::1", "[::2]", "localhost.", "localhos", "0x7f.0.0.1"}) {
    EXPECT_FALSE(IsLoopbackHost(no)) << no;
  }
}

}  // namespace
