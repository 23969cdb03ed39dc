/*
 * Runs RemoveTree on real folders: one with nested and read-only files, and one holding a
 * directory link whose target has to survive.
 */
#include "launcher/shell/build/build_run_folders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(RemoveTree, RemovesNestedAndReadOnlyFiles) {
  testkit::TempFolder temp;
  const fs::path tree = temp.path() / L"kit.part";
  testkit::WriteWholeFile(tree / L"a" / L"b" / L"c.txt", "c");
  testkit::WriteWholeFile(tree / L"locked.txt", "r");
  // Windows refuses a plain delete of a read-only file, so this one fails the test if the removal
  // doesn't deal with the attribute.
  SetFileAttributesW((tree / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(RemoveTree(tree));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(RemoveTree(tree));  // already gone
}

TEST(RemoveTree, RemovesALinkInsideWithoutTouchingWhatItNames) {
  testkit::TempFolder temp;
  const fs::path outside = temp.path() / L"outside";
  testkit::WriteWholeFile(outside / L"keep.txt", "keep");
  const fs::path tree = temp.path() / L"kit.part";
  fs::create_directories(tree);
  // Creating a link can need a privilege or developer mode, so a machine without either skips the
  // test.
  if (!CreateSymbolicLinkW((tree / L"link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
  }
  EXPECT_TRUE(RemoveTree(tree));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_EQ(testkit::ReadWholeFile(outside / L"keep.txt"), "keep");
}

}  // namespace
