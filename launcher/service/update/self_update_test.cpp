// ReadVersion and the development copy, which asks nobody.
#include <gtest/gtest.h>

#include "launcher/service/update/self_update.h"
#include "tests/support/run_program.h"

namespace {

TEST(SelfUpdate, VersionFile) {
  testkit::TempFolder install;
  EXPECT_EQ(ReadVersion(install.path()), "dev");
  testkit::WriteWholeFile(install.path() / L"version.txt", "");
  EXPECT_EQ(ReadVersion(install.path()), "dev");
  // Blanks, tab and carriage return go from the end of the first line, and the second line is
  // ignored.
  testkit::WriteWholeFile(install.path() / L"version.txt", "0.7.7 \t\r\nsecond line\r\n");
  EXPECT_EQ(ReadVersion(install.path()), "0.7.7");
  // The version names a backup folder: one that can't is no version.
  for (const char* odd : {"..\\..\\x\n", "CON\n", "0.7.7.\n", "   \r\n"}) {
    testkit::WriteWholeFile(install.path() / L"version.txt", odd);
    EXPECT_EQ(ReadVersion(install.path()), "dev") << odd;
  }
}

// The empty folder has no version.txt, so StartUpdateCheck returns before starting a worker and
// the state can be tested without waiting.
TEST(SelfUpdate, DevelopmentCopyIsCurrent) {
  testkit::TempFolder install;
  StartUpdateCheck(install.path());
  EXPECT_EQ(CurrentUpdateState(), UpdateState::Current);
  EXPECT_EQ(UpdateMessage(), "Development copy: updates are off.");
  // With nothing downloaded and no backup in the folder, both calls must fail and say why.
  std::string error;
  EXPECT_FALSE(InstallUpdate(&error));
  EXPECT_EQ(error, "Nothing to install.");
  EXPECT_FALSE(UndoUpdate(install.path(), &error));
  EXPECT_EQ(error, "There is no earlier version kept.");
}

}  // namespace
