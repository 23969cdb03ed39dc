/*
 * Checks the command file reader on real files in a temporary folder: emptying at start, line
 * ends, partial lines, and a file that shrinks between polls.
 */
#include "services/xam/remote/remote_command_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace {

void Append(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << text;
}

TEST(RemoteCommandFile, OldCommandsAreEmptiedAndNewLinesComeInOrder) {
  testkit::TempFolder folder;
  const std::filesystem::path path = folder.path() / L"commands.txt";
  testkit::WriteWholeFile(path, "press a 5000\nmesh\n");
  RemoteCommandFile file(WideToUtf8(path.wstring()));
  file.Empty();
  EXPECT_EQ(testkit::ReadWholeFile(path), "");
  EXPECT_TRUE(file.Poll().empty());

  // "pee" has no line feed yet, so it is held back until the rest of its line is appended; the
  // bare line feed appended with that gives an empty line.
  Append(path, "press a+start 500\r\nlog 3\npee");
  EXPECT_EQ(file.Poll(), (std::vector<std::string>{"press a+start 500", "log 3"}));
  EXPECT_TRUE(file.Poll().empty());
  Append(path, "k 82000000\n\n");
  EXPECT_EQ(file.Poll(), (std::vector<std::string>{"peek 82000000", ""}));
}

TEST(RemoteCommandFile, ShrunkFileIsReadAgainOnlyPastThePosition) {
  testkit::TempFolder folder;
  const std::filesystem::path path = folder.path() / L"c.txt";
  RemoteCommandFile file(WideToUtf8(path.wstring()));
  EXPECT_TRUE(file.Poll().empty()) << "a missing file gives nothing";
  file.Empty();
  Append(path, "mesh\nmesh\n");
  EXPECT_EQ(file.Poll().size(), 2u);
  // Reading at position 10 in a 4-byte file gives no bytes, so the position stays at 10 until the
  // file grows past it.
  testkit::WriteWholeFile(path, "log\n");  // shorter than the position
  EXPECT_TRUE(file.Poll().empty());
  Append(path, "1234567\nshot x\n");
  // Bytes up to the old position (10) are skipped: "log\n1234567\n" has 12.
  EXPECT_EQ(file.Poll(), (std::vector<std::string>{"7", "shot x"}));
}

}  // namespace
