/*
 * Checks the parser and the formatter on plain strings, then the file functions in a temporary
 * folder that LAUNCHER_DATA names. The second test writes, updates and reads one account under
 * differently cased names, and ends with a hand-made file that has CR LF line ends.
 */
#include "launcher/online/cloud/cloud_state_file.h"

#include <gtest/gtest.h>

#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "tests/support/run_program.h"

namespace {

// The parser cuts base lines by position, so the hashes must be 64 bytes long; a shorter one would
// shift the start of the key.
const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');
const std::string kKey = "5A55094E/00000001/Career";

TEST(CloudStateFile, ReadingRules) {
  struct Case {
    std::string text;
    int on;
    std::map<std::string, std::string> base;
  } cases[] = {
      {"", 0, {}},
      {"on=yes\n", 2, {}},
      {"on=no\n", 1, {}},
      {"on=yes\non=no\n", 1, {}},      // the last wins
      {"on=yes \n", 0, {}},            // not exactly
      {"on=yes\r\n", 0, {}},           // (text mode reads this as on=yes; see below)
      {"base=" + kHashA + " " + kKey + "\n", 0, {{kKey, kHashA}}},
      {"base=" + kHashA + " x\n", 0, {{"x", kHashA}}},                          // 71 bytes
      {"base=" + kHashA + " \n", 0, {}},                                        // 70 bytes: ignored
      {"base=" + kHashA + "|" + kKey + "\n", 0, {{kKey, kHashA}}},              // the separator isn't looked at
      {"base=" + kHashA + " " + kKey + "\nbase=" + kHashB + " " + kKey, 0, {{kKey, kHashB}}},  // a later line wins
      {"on=\nbase\nxx\n", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CloudState s = ParseCloudState(c.text);
    EXPECT_EQ(s.on, c.on);
    EXPECT_EQ(s.base, c.base);
  }
  CloudState s;
  s.on = 2;
  // Given as b before a, so the expected text below shows that the map's order decides, not the
  // order of insertion.
  s.base = {{"b", kHashB}, {"a", kHashA}};
  EXPECT_EQ(FormatCloudState(s), "on=yes\nbase=" + kHashA + " a\nbase=" + kHashB + " b\n");
  // Never chosen has no line of its own; its absence is what reads back as 0.
  s.on = 0;
  EXPECT_EQ(FormatCloudState(s), "base=" + kHashA + " a\nbase=" + kHashB + " b\n");
}

TEST(CloudStateFile, FilesInTheDataFolder) {
  testkit::TempFolder data;
  testrelay::ScopedEnv env(L"LAUNCHER_DATA", (data.path() / L"launcher").c_str());
  EXPECT_EQ(CloudStateFilePath("Alice"), data.path() / L"launcher" / L"cloud-alice.txt");
  EXPECT_EQ(CloudLastFilePath(), data.path() / L"launcher" / L"cloud_last.txt");
  // Neither the file nor its folder exists yet, so the defaults come back.
  EXPECT_EQ(CloudReadState("Alice").on, 0);
  CloudState s;
  s.on = 1;
  s.base[kKey] = kHashA;
  CloudWriteState("Alice", s);  // makes the data folder
  EXPECT_EQ(ReadFileBytes(CloudStateFilePath("alice")), "on=no\nbase=" + kHashA + " " + kKey + "\n");
  EXPECT_FALSE(std::filesystem::exists(data.path() / L"launcher" / L"cloud-alice.txt.new"));
  // Only the switch is changed here; the base entry must survive the read and the write back.
  CloudUpdateState("ALICE", [](CloudState& state) { state.on = 2; });
  CloudState back = CloudReadState("alice");
  EXPECT_EQ(back.on, 2);
  EXPECT_EQ(back.base, s.base);
  // Written by hand with CR LF line ends, read in text mode.
  WriteFileBytes(CloudStateFilePath("bob"), "on=yes\r\nbase=" + kHashB + " " + kKey + "\r\n");
  // The parser alone would refuse "on=yes\r" and keep the CR as part of the key; CloudReadState
  // converts the line ends first.
  CloudState bob = CloudReadState("bob");
  EXPECT_EQ(bob.on, 2);
  EXPECT_EQ(bob.base.at(kKey), kHashB);
}

}  // namespace
