/*
 * Checks the choice of the data folder in two ways. The table calls DataFolderFor with given
 * values, so it doesn't depend on the machine's environment. The last test sets real variables and
 * goes through DataFolder and SharedFolder, which also covers the reading of the environment.
 */
#include "launcher/shell/folders/data_folders.h"

#include <gtest/gtest.h>

#include "launcher/shell/folders/environment.h"
#include "launcher/shell/test_support/scoped_env.h"

namespace {

// The inputs and the expected path of one case; nullopt stands for a variable that isn't set, ""
// for one that is set but empty.
struct FolderCase {
  const char* name;
  std::optional<std::string> launcher_data;
  std::optional<std::string> local_app_data;
  std::wstring expected;
};

class DataFolderRule : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderRule, PicksTheFolder) {
  const FolderCase& c = GetParam();
  // Compared as text, because comparing paths would treat a slash and a backslash as equal.
  EXPECT_EQ(DataFolderFor(c.launcher_data, c.local_app_data, L"C:\\cwd").wstring(), c.expected);
}

// In the last case the UTF-8 bytes C3 BC must arrive as the single character U+00FC.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderRule,
    ::testing::Values(
        FolderCase{"Override", std::string("D:\\test\\data"), std::string("C:\\Users\\u\\AppData\\Local"),
                   L"D:\\test\\data"},
        FolderCase{"RelativeOverrideStaysRelative", std::string("data"), std::nullopt, L"data"},
        FolderCase{"EmptyOverrideIsIgnored", std::string(""), std::string("C:\\Local"),
                   L"C:\\Local\\OstrelShared\\launcher"},
        FolderCase{"Unset", std::nullopt, std::string("C:\\Local"), L"C:\\Local\\OstrelShared\\launcher"},
        FolderCase{"NoLocalAppData", std::nullopt, std::nullopt, L"C:\\cwd\\OstrelShared\\launcher"},
        FolderCase{"EmptyLocalAppData", std::nullopt, std::string(""), L"C:\\cwd\\OstrelShared\\launcher"},
        FolderCase{"Utf8Override", std::string("D:\\J\xC3\xBCrgen"), std::nullopt, L"D:\\J\u00FCrgen"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolder, ReadsTheEnvironmentOnEveryCall) {
  // Stays set through all the blocks below, so only LAUNCHER_DATA differs between them.
  ScopedEnv local(L"LOCALAPPDATA", std::wstring(L"C:\\Local"));
  {
    ScopedEnv data(L"LAUNCHER_DATA", std::wstring(L"D:\\test\\data"));
    EXPECT_EQ(DataFolder().wstring(), L"D:\\test\\data");
    EXPECT_EQ(SharedFolder().wstring(), L"D:\\test");
  }
  {
    ScopedEnv data(L"LAUNCHER_DATA", std::wstring(L"D:\\test\\data\\"));
    EXPECT_EQ(DataFolder().wstring(), L"D:\\test\\data\\");  // the value unchanged
    // parent_path alone would answer D:\test\data here, as it only drops the trailing separator.
    EXPECT_EQ(SharedFolder().wstring(), L"D:\\test");
  }
  {
    ScopedEnv data(L"LAUNCHER_DATA", std::wstring());
    // Without this check the block could pass with the variable missing, since both states lead to
    // the same folder.
    ASSERT_TRUE(EnvText("LAUNCHER_DATA").has_value());  // set, but empty
    EXPECT_EQ(DataFolder().wstring(), L"C:\\Local\\OstrelShared\\launcher");
  }
  {
    ScopedEnv data(L"LAUNCHER_DATA", std::nullopt);
    EXPECT_EQ(DataFolder().wstring(), L"C:\\Local\\OstrelShared\\launcher");
    EXPECT_EQ(SharedFolder().wstring(), L"C:\\Local\\OstrelShared");
  }
}

}  // namespace
