// The cloud tests' world: PCs as data folders (each with its shared folder
// above it), an account on the test relay that CTest started, and saves.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "launcher/online/account_store.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "services/profile_format/profile_file.h"
#include "tests/support/run_program.h"

namespace cloudtest {

namespace fs = std::filesystem;

// One PC: its shared folder, with the launcher's data folder inside.
struct Pc {
  testkit::TempFolder root;
  fs::path shared() const { return root.path(); }
  fs::path data() const { return root.path() / L"launcher"; }
  std::unique_ptr<testrelay::ScopedEnv> env;
  void Use() {
    env.reset();
    env = std::make_unique<testrelay::ScopedEnv>(L"LAUNCHER_DATA", data().c_str());
  }
  void MakeProfile(uint64_t xuid) const {
    LocalProfile profile;
    profile.xuid = xuid;
    profile.gamertag = "Tester";
    ASSERT_TRUE(WriteNewProfile(shared() / L"profiles", profile));
  }
};

inline void Put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(WriteFileBytes(file, bytes));
}

// The session of the signed-in account in this process.
inline void SetSession(const std::string& token, const std::string& username, const std::string& role = "player") {
  std::lock_guard<std::mutex> lock(AccountMutex());
  AccountStoreLocked().token = token;
  AccountStoreLocked().username = username;
  AccountStoreLocked().role = role;
}

// Signs an account up at the relay and makes it this process's session;
// the token.
inline std::string SignUpAt(const testrelay::TestRelay& relay, const std::string& email,
                            const std::string& username) {
  const std::string answer = relay.Control(
      "POST", "/account/signup", "email: " + email + "\nusername: " + username + "\nkey: " + std::string(64, 'k') + "\n");
  const std::string token = LineValue(answer, "token: ");
  SetSession(token, username);
  return token;
}

// How many of the relay's "METHOD PATH" log lines contain line.
inline int CountRequests(const testrelay::TestRelay& relay, const std::string& line) {
  const std::string log = relay.Log();
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

}  // namespace cloudtest
