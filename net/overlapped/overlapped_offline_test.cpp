// Overlapped socket calls offline: unimplemented imports under their names.
#include <gtest/gtest.h>

#include "net/online_settings.h"
#include "net/test_support/net_call.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

// Each case runs one import by name through the NetCall and expects three things offline: an
// answer of 0, a single log line and untouched guest memory.
class OfflineOverlapped : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (IsOnline()) GTEST_SKIP() << "this process is online";
  }
  NetCall call;
};

TEST_P(OfflineOverlapped, ReportedAndAnsweredZero) {
  const std::string name = GetParam();
  testkit::LogCapture log;
  // This block's address fills five of the seven arguments, so a write through any of them shows
  // up as a byte other than 0xAA.
  const uint32_t record = Filled(64, 0xAA);
  EXPECT_EQ(call(name.c_str(), {0x100, record, 1, record, record, record, record}), 0u);
  // The trailing space ends the name, so a line for NetDll_WSARecvFrom would not count for
  // NetDll_WSARecv.
  EXPECT_EQ(log.Count("import " + name + " "), 1u) << log.Text();
  EXPECT_EQ(Bytes(record, 64), std::vector<uint8_t>(64, 0xAA));
}

INSTANTIATE_TEST_SUITE_P(Imports, OfflineOverlapped,
                         ::testing::Values("NetDll_WSARecvFrom", "NetDll_WSARecv", "NetDll_WSASendTo",
                                           "NetDll_WSASend", "NetDll_WSAGetOverlappedResult",
                                           "NetDll_WSACancelOverlappedIO"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Drops the seven characters of "NetDll_", so NetDll_WSARecv runs as
                           // the case WSARecv.
                           return std::string(info.param).substr(7);
                         });

}  // namespace
