/*
 * Asks the test relay, through its control requests, how often a path was requested and with which
 * bodies, and polls that count until enough requests have come.
 */
#include "launcher/service/worker_test/scenario_relay.h"

#include <cstdlib>

#include "tests/support/wait_until.h"

namespace scenario {

std::string RelayName() {
  const char* name = std::getenv("GV_SCENARIO_RELAY");
  return name ? name : "";
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // An unsigned c keeps c >> 4 within 0 to 15: byte 0xc3 gives digits[12] and digits[3], so "c3".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int Relay::Count(const std::string& path) const {
  return std::atoi(Control("GET", "/_test/count?path=" + path).c_str());
}

std::string Relay::Body(const std::string& path, int index) const {
  return Control("GET", "/_test/body?path=" + path + "&index=" + std::to_string(index));
}

bool Relay::WaitForCount(const std::string& path, int n, int timeout_ms) const {
  return testkit::WaitUntil([&] { return Count(path) >= n; }, timeout_ms);
}

}  // namespace scenario
