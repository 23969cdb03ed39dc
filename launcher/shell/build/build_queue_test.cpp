/*
 * Checks the build queue against kits written to a test base folder: when a game counts as needing
 * a build, which headers are refused, and how queued builds run. Only the last test lets the
 * worker build games; the others stop at the header and the version comparison. The base is
 * declared before the queue throughout, so the queue is destroyed first and has joined its worker
 * while the base still exists.
 */
#include "launcher/shell/build/build_queue.h"

#include <gtest/gtest.h>

#include "launcher/shell/test_support/build_fixture.h"

namespace {

constexpr char kKitId[] = "0123456789abcdef";

struct VersionCase {
  const char* version_txt;  // nullptr: no file
  bool needs_build;
};

class NeedsBuildTest : public testing::TestWithParam<VersionCase> {};

TEST_P(NeedsBuildTest, ComparesTheFirstLineWithTheKitId) {
  BuildBase base;
  base.WriteKit(testkit::MakeKitHeader({{"vosk12", kKitId}}));
  BuildQueue queue;
  queue.LoadKit(base.path());
  // nullptr leaves the game without a version file, which has to count as needing a build.
  if (GetParam().version_txt) {
    testkit::WriteWholeFile(base.game("vosk12") / L"code" / L"version.txt", GetParam().version_txt);
  }
  EXPECT_EQ(queue.NeedsBuild("vosk12", base.game("vosk12")), GetParam().needs_build);
}

// The compared line ends at \n, at \r\n or at the end of the file. A trailing space makes it
// differ, and so does a missing last letter: fifteen characters against the kit id's sixteen.
INSTANTIATE_TEST_SUITE_P(Versions, NeedsBuildTest,
                         testing::Values(VersionCase{"0123456789abcdef\n", false},
                                         VersionCase{"0123456789abcdef", false},
                                         VersionCase{"0123456789abcdef\r\nmore lines\n", false},
                                         VersionCase{"0123456789abcdef \n", true},
                                         VersionCase{"0123456789abcde\n", true}, VersionCase{"", true},
                                         VersionCase{nullptr, true}));

TEST(NeedsBuild, OnlyGamesOfTheKitInTheirOwnFolderOfTheBaseFolder) {
  BuildBase base;
  base.WriteKit(testkit::MakeKitHeader({{"vosk12", kKitId}, {"short", "abc"}}));
  BuildQueue queue;
  queue.LoadKit(base.path());
  EXPECT_TRUE(queue.NeedsBuild("vosk12", base.game("vosk12")));
  EXPECT_FALSE(queue.NeedsBuild("dravik12", base.game("dravik12")));  // not in the kit
  EXPECT_FALSE(queue.NeedsBuild("vosk12", base.path() / L"elsewhere"));
  // Differs from the game's own folder only in case, which is enough for the path comparison to
  // take it for another place.
  EXPECT_FALSE(queue.NeedsBuild("vosk12", base.path() / L"VOSK12"));
  // A short kit id keeps its zero bytes, so its visible letters never match.
  testkit::WriteWholeFile(base.game("short") / L"code" / L"version.txt", "abc\n");
  EXPECT_TRUE(queue.NeedsBuild("short", base.game("short")));
}

TEST(LoadKit, ARefusedHeaderStartsNoWorkerAndQueuesNothing) {
  std::vector<testkit::KitGame> seventeen(17, testkit::KitGame{"vosk12", kKitId});
  const std::string whole = testkit::MakeKitHeader({{"vosk12", kKitId}, {"dravik12", kKitId}});
  // In turn: seventeen entries, a header cut short by five bytes, one with its first eight bytes
  // replaced, and an empty string, for which no kit file is written.
  for (const std::string& kit : {testkit::MakeKitHeader(seventeen), whole.substr(0, whole.size() - 5),
                                 std::string("GVKIT002") + whole.substr(8), std::string()}) {
    BuildBase base;
    if (!kit.empty()) base.WriteKit(kit);
    BuildQueue queue;
    queue.LoadKit(base.path());
    EXPECT_FALSE(queue.worker_started());
    EXPECT_FALSE(queue.NeedsBuild("vosk12", base.game("vosk12")));
    // With no kit ids loaded, QueueBuild returns before marking the game busy; otherwise it would
    // stay busy with no worker to build it.
    queue.QueueBuild("vosk12");
    EXPECT_FALSE(queue.GetBuildStatus("vosk12").busy);
  }
}

TEST(BuildQueue, BuildsOneGameAfterTheOtherAndHandsBackTheLatestFirst) {
  BuildBase base;
  base.WriteKit(testkit::MakeKitPak(BuildBase::StandinGames(), BuildBase::StandinMembers()));
  BuildQueue queue;
  queue.LoadKit(base.path());
  ASSERT_TRUE(queue.worker_started());
  EXPECT_EQ(queue.GetBuildStatus("vosk12").text, "");
  queue.QueueBuild("vosk12");
  queue.QueueBuild("dravik12");
  queue.QueueBuild("dravik12");  // already queued: nothing changes
  queue.QueueBuild("unknown");   // not in the kit: nothing happens
  EXPECT_FALSE(queue.GetBuildStatus("unknown").busy);
  // The second game waits while the first is queued or running.
  BuildStatus second = queue.GetBuildStatus("dravik12");
  EXPECT_TRUE(second.busy);
  EXPECT_TRUE(second.waiting);
  EXPECT_EQ(second.text, "Waiting for the other game");
  const BuildStatus first = WaitForBuild(queue, "vosk12");
  EXPECT_FALSE(first.busy);
  EXPECT_EQ(first.error, "");
  // BuildGame reports 1 after a success and 0 after a failure, so this also checks the outcome.
  EXPECT_FLOAT_EQ(first.progress, 1.0f);
  second = WaitForBuild(queue, "dravik12");
  EXPECT_EQ(second.error, "");
  EXPECT_EQ(testkit::ReadWholeFile(base.game("vosk12") / L"code" / L"version.txt"),
            std::string(testkit::kStandinKitIdA) + "\n");
  // The build left a version file whose first line is the kit id, so the check that asks for a
  // build is now satisfied.
  EXPECT_FALSE(queue.NeedsBuild("dravik12", base.game("dravik12")));

  EXPECT_EQ(queue.TakeBuiltGame(), std::optional<std::string>("dravik12"));
  EXPECT_EQ(queue.TakeBuiltGame(), std::optional<std::string>("vosk12"));
  EXPECT_EQ(queue.TakeBuiltGame(), std::nullopt);  // each game was built once
}

}  // namespace
