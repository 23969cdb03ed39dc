// The whole build of a game with the stand-in kit as the build makes it
// (kit.pak written by the kit packer): the worker unpacks the kit, runs the
// stand-in tovarin.exe, and the host's binding step then loads the result.
#include <gtest/gtest.h>

#include "launcher/shell/build/build_queue.h"
#include "launcher/shell/test_support/build_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(BuildEndToEnd, PackedStandinKitBuildsCodeTheHostLoads) {
  BuildBase base;
  fs::copy_file(testkit::StandinKitPak(), base.path() / L"kit.pak");
  BuildQueue queue;
  queue.LoadKit(base.path());
  ASSERT_TRUE(queue.worker_started());
  const fs::path game = base.game("vosk12");
  ASSERT_TRUE(queue.NeedsBuild("vosk12", game));

  queue.QueueBuild("vosk12");
  const BuildStatus status = WaitForBuild(queue, "vosk12");
  ASSERT_FALSE(status.busy);
  EXPECT_EQ(status.error, "");
  EXPECT_EQ(queue.TakeBuiltGame(), std::optional<std::string>("vosk12"));
  EXPECT_FALSE(queue.NeedsBuild("vosk12", game));
  EXPECT_EQ(testkit::ReadWholeFile(game / L"code" / L"version.txt"), std::string(testkit::kStandinKitIdA) + "\n");
  EXPECT_FALSE(fs::exists(base.path() / L"kit.part"));

  testkit::ProgramOptions options;
  options.working_folder = game;
  options.args = {L"load"};
  const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"binding_probe_vosk12.exe", options);
  EXPECT_EQ(r.exit_code, 0u) << r.output;
  EXPECT_NE(r.output.find("game code at "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(", 0 shaders"), std::string::npos) << r.output;
}

}  // namespace
