// XNet offline (the default): start-up succeeds, the console has no link,
// and every other XNet import is an unimplemented import under its own name.
#include <gtest/gtest.h>

#include "net/online_settings.h"
#include "net/test_support/net_call.h"
#include "runtime/binding/unimplemented_imports.h"
#include "tests/support/log_capture.h"

namespace {
using namespace nettest;

class OfflineXNet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (IsOnline()) GTEST_SKIP() << "this process is online";
  }
  NetCall call;
};

// A name that isn't listed counts as 0, so a before-and-after comparison also works for an import
// nobody has called yet.
uint64_t CountOf(const std::string& name) {
  for (const auto& [n, count] : UnimplementedImportCounts()) {
    if (n == name) return count;
  }
  return 0;
}

TEST_F(OfflineXNet, AnswersOfTheSelfAnsweringImports) {
  testkit::LogCapture log;
  EXPECT_EQ(call("NetDll_XNetStartup", {0}), 0u);
  EXPECT_EQ(call("NetDll_XNetCleanup", {}), 0u);
  EXPECT_EQ(call("NetDll_WSACleanup", {}), 0u);
  const uint32_t version = Filled(4, 0xEE);
  EXPECT_EQ(call("NetDll_WSAStartup", {0x0101, version}), 0u);
  // The requested version 0x0101 comes back in the first two bytes and the highest supported one,
  // 0x0202, in the next two, both big-endian.
  EXPECT_EQ(Bytes(version, 4), (std::vector<uint8_t>{0x01, 0x01, 0x02, 0x02}));
  EXPECT_EQ(call("NetDll_WSAStartup", {0x0202, 0}), 0u);
  // Offline the last error is a fixed answer, whatever the calls before it did.
  EXPECT_EQ(call.LastError(), 10050);
  EXPECT_EQ(call("NetDll_XNetGetEthernetLinkStatus", {}), 0u);
  // The record takes 36 bytes; the 4 extra ones keep their fill unless the import writes past its
  // end.
  const uint32_t xnaddr = Filled(40, 0xAA);
  EXPECT_EQ(call("NetDll_XNetGetTitleXnAddr", {xnaddr}), 1u);
  EXPECT_EQ(Bytes(xnaddr, 36), std::vector<uint8_t>(36, 0));
  EXPECT_EQ(Bytes(xnaddr + 36, 4), std::vector<uint8_t>(4, 0xAA));
  // A null record is passed over, but the status is still answered.
  EXPECT_EQ(call("NetDll_XNetGetTitleXnAddr", {0}), 1u);
  EXPECT_FALSE(IsOnline());
  EXPECT_EQ(ServerAddress(), 0u);
  EXPECT_FALSE(LoopbackRule());
  EXPECT_EQ(log.Count("net: online mode"), 0u);
  // These imports have answers of their own, so the reporter for unimplemented imports must stay
  // silent.
  EXPECT_EQ(log.Count("import NetDll"), 0u);
}

TEST_F(OfflineXNet, AStartUpRecordOutsideGuestMemoryIsRefused) {
  // The error code arrives directly in r3, not as -1 with the code left for
  // NetDll_WSAGetLastError.
  EXPECT_EQ(call("NetDll_WSAStartup", {0x0202, UncommittedAddress()}), 10014u);
}

// Takes the offline skip and the caller from OfflineXNet and adds the import name as the
// parameter, which TEST_P needs.
class OfflineXNetReporter : public OfflineXNet, public ::testing::WithParamInterface<const char*> {};

TEST_P(OfflineXNetReporter, CountsLogsAndAnswersZero) {
  const std::string name = GetParam();
  // The counts belong to the process, so the test compares with the value before its call instead
  // of expecting 1.
  const uint64_t before = CountOf(name);
  testkit::LogCapture log;
  const uint32_t out = Filled(64, 0xAA);
  // r8 gets 1 because the QoS imports take a number there; the other arguments all point at the
  // filled block, so a write through one of them would show.
  EXPECT_EQ(call(name.c_str(), {out, out, out, out, 1, out}), 0u);
  EXPECT_EQ(CountOf(name), before + 1);
  EXPECT_EQ(log.Count("import " + name + " "), 1u) << log.Text();
  EXPECT_EQ(Bytes(out, 64), std::vector<uint8_t>(64, 0xAA));  // nothing written
  EXPECT_EQ(log.Count("net: "), 0u);
}

// The case names leave out the seven characters of "NetDll_".
INSTANTIATE_TEST_SUITE_P(
    Imports, OfflineXNetReporter,
    ::testing::Values("NetDll_XnpLogonGetStatus", "NetDll_XNetXnAddrToInAddr", "NetDll_XNetServerToInAddr",
                      "NetDll_XNetUnregisterInAddr", "NetDll_XNetConnect", "NetDll_XNetGetConnectStatus",
                      "NetDll_XNetCreateKey", "NetDll_XNetRegisterKey", "NetDll_XNetUnregisterKey",
                      "NetDll_XNetRandom", "NetDll_XNetDnsLookup", "NetDll_XNetDnsRelease",
                      "NetDll_XNetQosListen", "NetDll_XNetQosLookup", "NetDll_XNetQosServiceLookup",
                      "NetDll_XNetQosRelease"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param).substr(7); });

}  // namespace
