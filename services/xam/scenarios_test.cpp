// Quitting to the launcher and the remote-control reader, each in a process
// of its own (both end the process or read their variable once).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/support/run_program.h"

namespace {

std::filesystem::path Scenario() { return testkit::BuildBinFolder() / L"xam_scenario.exe"; }

// The program's output with the carriage returns of its text-mode output
// taken out.
std::string Lines(const testkit::ProgramResult& result) {
  std::string text;
  for (char c : result.output) {
    if (c != '\r') text += c;
  }
  return text;
}

TEST(QuitToLauncher, WaitsForTheSaveBeingWrittenThenEndsWithCode0) {
  testkit::TempFolder folder;
  const std::filesystem::path save = folder.path() / L"save.bin";
  testkit::ProgramOptions options;
  options.args = {L"quit", save.wstring()};
  options.working_folder = folder.path();
  const testkit::ProgramResult result = testkit::RunProgram(Scenario(), options);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 0u) << result.output;
  EXPECT_NE(Lines(result).find("] quit prompt: the player quit from the main menu\n"),
            std::string::npos)
      << result.output;
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "0123456789";
  EXPECT_EQ(testkit::ReadWholeFile(save), expected + "END");
}

TEST(RemoteReader, EmptiesTheFileAtStartAndHoldsAPressForItsTime) {
  testkit::TempFolder folder;
  const std::filesystem::path commands = folder.path() / L"remote.txt";
  testkit::WriteWholeFile(commands, "press y 4000\n");
  testkit::ProgramOptions options;
  options.args = {L"remote"};
  options.working_folder = folder.path();
  options.set_env[L"VOSK_REMOTE"] = commands.wstring();
  options.remove_env = {L"VOSK_PRESS"};

  std::thread controller([&] {
    // Wait (generously: the machine may be loaded) for the reader to empty
    // the file, then append a command.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      if (std::filesystem::exists(commands, ec) && std::filesystem::file_size(commands, ec) == 0) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    std::ofstream out(commands, std::ios::binary | std::ios::app);
    out << "press a+start 500\n";
  });
  const testkit::ProgramResult result = testkit::RunProgram(Scenario(), options);
  controller.join();
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.exit_code, 0u) << result.output;
  const std::string output = Lines(result);
  EXPECT_NE(output.find("file size 0\n"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("buttons 8000"), std::string::npos) << "old command ran";
  EXPECT_EQ(result.output.find("pad 1 connected"), std::string::npos) << result.output;
  // The scenario brackets how long the press was visible with bounds that
  // hold however late its polling thread ran: the press must not outlast
  // its 500 ms, and must not end much sooner.
  const size_t held = output.find("buttons 1010 after ");
  ASSERT_NE(held, std::string::npos) << result.output;
  const size_t least = output.find("at least ", held);
  const size_t most = output.find("at most ", held);
  ASSERT_NE(least, std::string::npos) << result.output;
  ASSERT_NE(most, std::string::npos) << result.output;
  EXPECT_LE(std::stoul(output.substr(least + 9)), 500u) << result.output;
  EXPECT_GE(std::stoul(output.substr(most + 8)), 450u) << result.output;
}

}  // namespace
