// A base folder with a kit.pak of its own for build tests, and waiting for
// a build queue to finish a game.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/shell/build/build_queue.h"
#include "tests/support/kit_writer.h"
#include "tests/support/run_program.h"

class BuildBase {
 public:
  const std::filesystem::path& path() const { return temp_.path(); }
  std::filesystem::path game(const std::string& id) const { return path() / std::wstring(id.begin(), id.end()); }
  void WriteKit(const std::string& bytes) const { testkit::WriteWholeFile(path() / L"kit.pak", bytes); }
  // The stand-in kit's own members (the tool and both games).
  static std::vector<testkit::KitMember> StandinMembers() {
    return testkit::KitMembersOfFolder(testkit::StandinKitFolder());
  }
  static std::vector<testkit::KitGame> StandinGames() {
    return {{"vosk12", testkit::kStandinKitIdA}, {"dravik12", testkit::kStandinKitIdB}};
  }

 private:
  testkit::TempFolder temp_;
};

// Waits (generously) until the game's build is no longer busy.
inline BuildStatus WaitForBuild(const BuildQueue& queue, const std::string& id, int seconds = 90) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  BuildStatus status = queue.GetBuildStatus(id);
  while (status.busy && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    status = queue.GetBuildStatus(id);
  }
  return status;
}

// Waits until the game's status text is text.
inline bool WaitForText(const BuildQueue& queue, const std::string& id, const std::string& text,
                        int seconds = 90) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (queue.GetBuildStatus(id).text == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
