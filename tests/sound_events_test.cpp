// vosk12.exe on a demo game whose stand-in reads default.xex through the
// guest file read, sets up the coach-help package and unpacks two outputs
// holding "hDES": with VOSK_SOUNDEVENTS the read's events are printed, with
// VOSK_WATCHTAGS the first write into an armed page is trapped and lands,
// and a file read into an armed page succeeds.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"
#include "tests/support/text_count.h"

namespace {

testkit::ProgramResult RunSoundEvents(bool sound_events, bool watch_tags) {
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"}, {L"GV_STANDIN_SCENARIO", L"sound_events"}};
  if (sound_events) options.set_env[L"VOSK_SOUNDEVENTS"] = L"";
  else options.remove_env.push_back(L"VOSK_SOUNDEVENTS");
  if (watch_tags) options.set_env[L"VOSK_WATCHTAGS"] = L"1";
  else options.remove_env.push_back(L"VOSK_WATCHTAGS");
  testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"vosk12.exe", options);
  std::erase(r.output, '\r');
  return r;
}

using testkit::CountIn;

TEST(SoundEvents, WithTheSwitchTheCoachHelpPackagePrintsTheFileReadsEvents) {
  const testkit::ProgramResult r = RunSoundEvents(true, false);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  EXPECT_EQ(CountIn(r.output, ": read 100 bytes at file offset 0 into "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, ": read into "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, ": package 'coachhelp' setup (index "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, "watch: "), 0u) << r.output;
}

TEST(SoundEvents, WithoutSwitchesNothingIsPrintedAndTheReadsWork) {
  const testkit::ProgramResult r = RunSoundEvents(false, false);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  EXPECT_EQ(CountIn(r.output, "sound event "), 0u) << r.output;
  EXPECT_EQ(CountIn(r.output, "watch: "), 0u) << r.output;
}

TEST(SoundEvents, TheWriteWatchTrapsTheFirstWriteAndLetsFileReadsThrough) {
  const testkit::ProgramResult r = RunSoundEvents(false, true);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, 0x600Du) << r.output;
  EXPECT_EQ(CountIn(r.output, "; page protected ("), 2u) << r.output;
  EXPECT_EQ(CountIn(r.output, "watch: write to guest "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, " by thread "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, "watch: the game's file read writes guest "), 1u) << r.output;
  EXPECT_EQ(CountIn(r.output, "); page unprotected"), 1u) << r.output;
}

}  // namespace
