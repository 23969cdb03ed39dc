// Values of the launcher's LAUNCHER_* test hooks read at start.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// LAUNCHER_ADDONS_USE: ';'-separated disc-image paths (UTF-8); empty pieces skipped.
std::vector<std::filesystem::path> SplitDiscList(const std::string& list);

struct TestAccount {
  std::string email;
  std::string username;  // empty: sign in, otherwise sign up
  std::string password;
};
// LAUNCHER_TEST_ACCOUNT: "e-mail|username|password"; nothing without two bars.
std::optional<TestAccount> ParseTestAccount(const std::string& text);
