/*
 * Checks how the shared folder's path is built from a given base, including an empty one and one
 * with non-ASCII characters, then that the real folder exists once asked for.
 */
#include "runtime/shared_data_dir.h"

#include <gtest/gtest.h>

TEST(SharedDataDir, EmptyLocalAppDataFallsBackToUserdata) {
  EXPECT_EQ(SharedDataDirFor(L""), std::filesystem::path(L"userdata\\OstrelShared"));
}

TEST(SharedDataDir, UsesLocalAppDataWithWideNames) {
  EXPECT_EQ(SharedDataDirFor(L"C:\\Users\\\u0416\u4E2D\\AppData\\Local"),
            std::filesystem::path(L"C:\\Users\\\u0416\u4E2D\\AppData\\Local\\OstrelShared"));
}

TEST(SharedDataDir, IsCreatedOnFirstUse) {
  const std::filesystem::path& dir = SharedDataDir();
  EXPECT_EQ(dir.filename(), std::filesystem::path(L"OstrelShared"));
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The same object comes back on each call.
  EXPECT_EQ(&dir, &SharedDataDir());
}
