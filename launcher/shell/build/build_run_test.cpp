#include "launcher/shell/build/build_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "launcher/shell/build/build_queue.h"
#include "launcher/shell/build/kit_reader.h"
#include "launcher/shell/build/kit_unpack.h"
#include "launcher/shell/test_support/build_fixture.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/standin_game.h"

namespace {

namespace fs = std::filesystem;

// Builds vosk12 with the kit bytes and returns how the build ended.
BuildStatus BuildWith(const BuildBase& base, const std::string& kit, BuildQueue& queue) {
  // The kit has to be on disk before LoadKit looks in the folder, and loaded before a build is
  // queued.
  base.WriteKit(kit);
  queue.LoadKit(base.path());
  queue.QueueBuild("vosk12");
  return WaitForBuild(queue, "vosk12");
}

// The extra members come last, so a bad one is reached only after good files were unpacked, and
// the cleanup has a filled kit.part to remove.
std::string StandinKitWith(std::vector<testkit::KitMember> extra = {}) {
  std::vector<testkit::KitMember> members = BuildBase::StandinMembers();
  members.insert(members.end(), extra.begin(), extra.end());
  return testkit::MakeKitPak(BuildBase::StandinGames(), members);
}

// Puts a valid header and valid compression around any bytes, so that only the member data inside
// is wrong.
std::string KitOfPayload(const std::string& raw_payload) {
  return testkit::MakeKitHeader(BuildBase::StandinGames()) + testkit::CompressKitPayload(raw_payload);
}

// Copies the number's bytes as they lie in memory, which is little-endian on Windows.
std::string LE32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

struct DamagedCase {
  const char* what;
  std::string kit;
};

class DamagedKit : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedKit, FailsTheBuildAsDamagedAndLeavesNoKitFolder) {
  BuildBase base;
  BuildQueue queue;
  const BuildStatus status = BuildWith(base, GetParam().kit, queue);
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.error, kBuildKitDamaged);
  EXPECT_FLOAT_EQ(status.progress, 0.0f);
  EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));
  // Where "../evil.txt" would land if the name were followed out of kit.part.
  EXPECT_FALSE(fs::exists(base.path() / L"evil.txt"));
  EXPECT_FALSE(fs::exists(base.game("vosk12") / L"code"));
  EXPECT_EQ(queue.TakeBuiltGame(), std::nullopt);
}

std::vector<DamagedCase> DamagedCases() {
  // The last four bytes are the end mark and the byte before them is the member's only data byte,
  // "x". Cutting 4 bytes removes just the mark; cutting 5 leaves the member without its data too.
  const std::string ok_member = testkit::MakeKitPayload({{"a.txt", "x"}});
  // A complete kit, cut by 100 bytes below so that the compressed stream itself ends early.
  const std::string good = StandinKitWith();
  return {
      {"first name length 0", KitOfPayload(LE32(0))},
      {"two dots in a file name", StandinKitWith({{"dir/x..y.txt", "x"}})},
      {"parent folder", StandinKitWith({{"../evil.txt", "x"}})},
      {"leading slash", StandinKitWith({{"/evil.txt", "x"}})},
      {"device name", StandinKitWith({{"sub/NUL.txt", "x"}})},
      {"trailing dot", StandinKitWith({{"evil.", "x"}})},
      {"name length 301", StandinKitWith({{std::string(301, 'n'), "x"}})},
      {"no end mark", KitOfPayload(ok_member.substr(0, ok_member.size() - 4))},
      {"member data cut short", KitOfPayload(ok_member.substr(0, ok_member.size() - 5))},
      {"payload cut short", good.substr(0, good.size() - 100)},
      {"payload not zstd", testkit::MakeKitHeader(BuildBase::StandinGames()) + std::string(4096, 'z')},
      {"no payload", testkit::MakeKitHeader(BuildBase::StandinGames())},
  };
}

INSTANTIATE_TEST_SUITE_P(Kits, DamagedKit, testing::ValuesIn(DamagedCases()),
                         [](const testing::TestParamInfo<DamagedCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "parent
                           // folder" becomes "parent_folder". Two cases whose names turn out the
                           // same would clash.
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c) name += isalnum(*c) ? *c : '_';
                           return name;
                         });

TEST(KitUnpack, LongestNamesAndEmptyMembersAreWrittenInsideTheKitFolder) {
  testkit::TempFolder temp;
  // 150 + 1 + 149 characters make 300, the longest name accepted; the damaged kits include one of
  // 301.
  const std::string long_name = std::string(150, 'd') + "/" + std::string(149, 'f');
  ASSERT_EQ(long_name.size(), 300u);
  const std::string big(3 << 20, 'b');  // more than one output buffer
  // empty.bin is in the kit twice: the later member has to replace the earlier one.
  testkit::WriteWholeFile(temp.path() / L"kit.pak",
                          testkit::MakeKitPak({{"vosk12", "0123456789abcdef"}},
                                              {{"empty.bin", ""}, {long_name, "long"}, {"sub/big.bin", big},
                                               {"empty.bin", "replaced"}}));
  KitReader reader;
  ASSERT_TRUE(reader.Open(temp.path() / L"kit.pak", 12 + 32));
  const std::atomic<bool> stop{false};
  const fs::path kit = temp.path() / L"kit.part";
  EXPECT_EQ(UnpackKit(reader, kit, stop), UnpackResult::kComplete);
  EXPECT_EQ(testkit::ReadWholeFile(kit / std::string(150, 'd') / std::string(149, 'f')), "long");
  EXPECT_EQ(testkit::ReadWholeFile(kit / L"sub" / L"big.bin"), big);
  EXPECT_EQ(testkit::ReadWholeFile(kit / L"empty.bin"), "replaced");

  // A second kit, because the first one's empty.bin was overwritten with text. Here the empty
  // member stands alone, which shows that a file of 0 bytes is really created.
  testkit::WriteWholeFile(temp.path() / L"zero.pak",
                          testkit::MakeKitPak({{"vosk12", "0123456789abcdef"}}, {{"zero.bin", ""}}));
  KitReader zero;
  ASSERT_TRUE(zero.Open(temp.path() / L"zero.pak", 12 + 32));
  EXPECT_EQ(UnpackKit(zero, temp.path() / L"zero.part", stop), UnpackResult::kComplete);
  ASSERT_TRUE(fs::exists(temp.path() / L"zero.part" / L"zero.bin"));
  EXPECT_EQ(fs::file_size(temp.path() / L"zero.part" / L"zero.bin"), 0u);

  // The flag is set before unpacking starts, and the result must tell a stop apart from a damaged
  // kit.
  const std::atomic<bool> stopped{true};
  KitReader again;
  ASSERT_TRUE(again.Open(temp.path() / L"kit.pak", 12 + 32));
  EXPECT_EQ(UnpackKit(again, temp.path() / L"stopped.part", stopped), UnpackResult::kStopped);
}

TEST(BuildRun, BuildsTheGameWithTheKitAndRemovesTheKitFolder) {
  BuildBase base;
  BuildQueue queue;
  // Left over from an earlier run: replaced by a fresh unpack.
  testkit::WriteWholeFile(base.path() / L"kit.part" / L"stale.txt", "old");
  const BuildStatus status = BuildWith(base, StandinKitWith(), queue);
  EXPECT_EQ(status.error, "");
  EXPECT_FLOAT_EQ(status.progress, 1.0f);
  EXPECT_EQ(status.text, "");
  const fs::path code = base.game("vosk12") / L"code";
  EXPECT_EQ(testkit::ReadWholeFile(code / L"version.txt"), std::string(testkit::kStandinKitIdA) + "\n");
  EXPECT_EQ(testkit::ReadWholeFile(code / L"game_code.dll"),
            testkit::ReadWholeFile(testkit::StandinGameFolder("vosk12") / L"code" / L"game_code.dll"));
  EXPECT_EQ(testkit::ReadWholeFile(code / L"shaders.bin").substr(0, 8), "GVSHADE1");
  EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));
  EXPECT_FALSE(fs::exists(base.game("vosk12") / L"code.part"));
  EXPECT_EQ(queue.TakeBuiltGame(), std::optional<std::string>("vosk12"));
}

struct ToolCase {
  const wchar_t* mode;
  std::string error;  // empty: the build succeeds
};

class ToolOutcomeTest : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolOutcomeTest, IsJudgedFromErrorLinesExitCodeAndVersion) {
  // The tool is started without an environment block of its own, so it inherits this variable from
  // the test process. Declared before the queue, it is restored only after the queue is gone.
  ScopedEnv mode(L"TOVARIN_STANDIN_MODE", std::wstring(GetParam().mode));
  BuildBase base;
  BuildQueue queue;
  const BuildStatus status = BuildWith(base, StandinKitWith(), queue);
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.error, GetParam().error);
  // A failure puts the progress back to 0, even if the tool had reported some.
  EXPECT_FLOAT_EQ(status.progress, GetParam().error.empty() ? 1.0f : 0.0f);
  EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));
  EXPECT_EQ(queue.TakeBuiltGame().has_value(), GetParam().error.empty());
  // A failed build can be queued again.
  if (!GetParam().error.empty()) {
    queue.QueueBuild("vosk12");
    EXPECT_TRUE(queue.GetBuildStatus("vosk12").busy);
    // The mode is still set, so this second build runs the same way; it is waited for before the
    // folders go away.
    WaitForBuild(queue, "vosk12");
  }
}

// Exit codes are kept as uint32_t, so 0xC0000005 is reported as 3221225477 and not as a negative
// number. In the child and chatter cases ReadToolOutput stops after the bytes that were in the
// pipe when the tool ended, so an open pipe can't hold the build up.
INSTANTIATE_TEST_SUITE_P(
    Modes, ToolOutcomeTest,
    testing::Values(ToolCase{L"error", "The game's code couldn't be translated."},
                    // An error line without a text is still a failure.
                    ToolCase{L"emptyerror", kBuildFailed},
                    ToolCase{L"exit:3221225477", "Building the game stopped (code 3221225477)."},
                    ToolCase{L"exit:7", "Building the game stopped (code 7)."},
                    ToolCase{L"badversion", kBuildNoCode}, ToolCase{L"nolf", ""},
                    // A child still holding the pipe doesn't keep the build waiting.
                    ToolCase{L"child", ""},
                    // Nor does one that keeps writing to it after the tool ended.
                    ToolCase{L"chatter", ""}));

TEST(BuildRun, AKitFolderThatCantBeClearedIsNotReused) {
  BuildBase base;
  BuildQueue queue;
  const fs::path locked = base.path() / L"kit.part" / L"locked.txt";
  testkit::WriteWholeFile(locked, "held");
  // Share mode 0 keeps everyone else from opening or deleting the file, so kit.part can't be
  // removed until the handle is closed after the build.
  HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const BuildStatus status = BuildWith(base, StandinKitWith(), queue);
  CloseHandle(held);
  EXPECT_EQ(status.error, kBuildWriteFailed);
  EXPECT_FALSE(fs::exists(base.game("vosk12") / L"code"));
}

TEST(BuildRun, AKitWithoutTheToolReportsWhyWindowsDidNotStartIt) {
  BuildBase base;
  BuildQueue queue;
  std::vector<testkit::KitMember> members;
  for (testkit::KitMember& m : BuildBase::StandinMembers()) {
    if (m.name != "tovarin.exe") members.push_back(std::move(m));
  }
  const BuildStatus status = BuildWith(base, testkit::MakeKitPak(BuildBase::StandinGames(), members), queue);
  // Error 2 is Windows' "file not found". RunBuildTool saves it right after CreateProcessW, before
  // its cleanup calls could change the last error.
  EXPECT_EQ(status.error, "The game couldn't be built: Windows didn't start tovarin.exe (error 2).");
  EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));
}

TEST(BuildRun, TheToolGetsThePipeButNoOtherHandleOfTheLauncher) {
  // An inheritable handle of the launcher (the C runtime opens files so)
  // that the tool would signal if it had inherited it.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  // Manual reset and not signalled at first: once set, the event would stay set until the check at
  // the end.
  HANDLE event = CreateEventW(&inherit, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // An inherited handle has the same value in the child, so passing the number is enough for the
  // tool to try it.
  ScopedEnv mode(L"TOVARIN_STANDIN_MODE",
                 L"signal:" + std::to_wstring(reinterpret_cast<uintptr_t>(event)));
  BuildBase base;
  BuildQueue queue;
  const BuildStatus status = BuildWith(base, StandinKitWith(), queue);
  EXPECT_EQ(status.error, "");
  // A wait of 0 ms only reads the state; a timeout means that nobody signalled the event.
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
}

TEST(BuildRun, StoppingARunningBuildEndsTheToolAndItsChildrenAndCleansUp) {
  // The second mode adds a child process, which has to end through the job and not just with the
  // tool.
  for (const wchar_t* mode : {L"hang", L"child,hang"}) {
    ScopedEnv env(L"TOVARIN_STANDIN_MODE", std::wstring(mode));
    BuildBase base;
    BuildQueue queue;
    base.WriteKit(StandinKitWith());
    queue.LoadKit(base.path());
    queue.QueueBuild("vosk12");
    // Waits for a text the tool itself printed, so the stop meets a running tool and not a build
    // still unpacking.
    ASSERT_TRUE(WaitForText(queue, "vosk12", "Waiting"));
    EXPECT_TRUE(fs::exists(base.game("vosk12") / L"code.part"));
    // The folders are checked right after this call, so the cleanup must be finished when it
    // returns.
    queue.StopBuilds();
    EXPECT_FALSE(fs::exists(base.game("vosk12") / L"code.part"));
    EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));
    // A stopped build publishes nothing: the record stays as the stop found it.
    const BuildStatus status = queue.GetBuildStatus("vosk12");
    EXPECT_TRUE(status.busy);
    EXPECT_EQ(status.text, "Waiting");
    EXPECT_EQ(queue.TakeBuiltGame(), std::nullopt);
  }
}

}  // namespace
