/*
 * Checks the path rule on plain strings, then the cached folder, then the reading of the
 * environment. The environment cases call InitSharedDataDir, since SharedDataDir keeps its first
 * answer and wouldn't follow a changed variable. Each case has its own temporary folder as working
 * folder, so the relative fallback is created there.
 */
#include "runtime/log/shared_data_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "tests/support/run_program.h"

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
  // The same address twice shows that the path is built once and then reused.
  EXPECT_EQ(&dir, &SharedDataDir());
}

namespace {

// Sets LOCALAPPDATA (or removes it) and the working folder for one test, and
// puts both back afterwards.
class EnvironmentFor {
 public:
  EnvironmentFor(const std::optional<std::wstring>& local_app_data,
                 const std::filesystem::path& working_folder) {
    wchar_t value[32768];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, 32768);
    // A result of 32768 or more would be the size needed, with no usable text in the buffer.
    if (n > 0 && n < 32768) saved_ = std::wstring(value, n);
    saved_folder_ = std::filesystem::current_path();
    // A null value removes the variable, which is how the unset case differs from the empty one.
    SetEnvironmentVariableW(L"LOCALAPPDATA", local_app_data ? local_app_data->c_str() : nullptr);
    std::filesystem::current_path(working_folder);
  }
  ~EnvironmentFor() {
    SetEnvironmentVariableW(L"LOCALAPPDATA", saved_ ? saved_->c_str() : nullptr);
    std::filesystem::current_path(saved_folder_);
  }

 private:
  std::optional<std::wstring> saved_;
  std::filesystem::path saved_folder_;
};

struct EnvironmentCase {
  // Becomes part of the test's name, so it must hold only letters, digits or underscores.
  const char* what;
  std::optional<std::wstring> value;  // relative to the test folder; none = unset
  std::filesystem::path expected;     // relative to the test folder
};

class SharedDataDirEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(SharedDataDirEnvironment, IsReadWideAndCreated) {
  const EnvironmentCase& c = GetParam();
  testkit::TempFolder work;
  std::optional<std::wstring> value = c.value;
  // An empty value must stay empty; joined to the folder it would become a real path and miss the
  // fallback.
  if (value && !value->empty()) value = (work.path() / *value).wstring();
  std::filesystem::path dir;
  {
    // The inner block restores the working folder before work is destroyed, because Windows won't
    // remove a folder that is a process's current one.
    EnvironmentFor env(value, work.path());
    dir = InitSharedDataDir();
  }
  const std::filesystem::path expected =
      c.expected.is_absolute() ? c.expected : work.path() / c.expected;
  // The fallback gives a relative dir, which is resolved against work. In the wide case dir is
  // already absolute, and joining then yields dir itself.
  EXPECT_EQ(std::filesystem::absolute(work.path() / dir), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedDataDirEnvironment,
    ::testing::Values(
        EnvironmentCase{"empty", std::wstring(), L"userdata\\OstrelShared"},
        EnvironmentCase{"unset", std::nullopt, L"userdata\\OstrelShared"},
        // A user folder outside the ANSI code page, with missing parents.
        EnvironmentCase{"wide", std::wstring(L"\u0416\u4E2D\\Local"),
                        L"\u0416\u4E2D\\Local\\OstrelShared"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
