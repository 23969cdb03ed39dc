// A base folder, a watcher on it and synthetic disc images of the two games.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "launcher/shell/import/iso_watcher.h"
#include "tests/support/run_program.h"
#include "tests/support/title_xex.h"
#include "tests/support/xdvdfs_writer.h"

// Images whose name begins with "addons" stand for the Addons' discs.
inline bool FakeAddonsDisc(const std::filesystem::path& image) {
  return image.filename().wstring().rfind(L"addons", 0) == 0;
}

// Game A's disc (or another title's) with a few files, one larger than a
// copy chunk.
inline void AddGameFiles(testkit::XdvdfsWriter& writer, uint32_t title_id = testkit::kTitleGameA) {
  writer.AddDefaultXex(title_id);
  writer.AddFile("readme.txt", "the disc's own text");
  writer.AddSizedFile("media/intro.bik", 9 * 1024 * 1024 + 123, testkit::Fill::kPattern);
  writer.AddSizedFile("media/en/speech.xma", 70000, testkit::Fill::kPattern, "head");
  writer.AddFile("media/empty.bin", "");
}

class IsoWatcherTest : public ::testing::Test {
 protected:
  IsoWatcherTest() : watcher_(std::make_unique<IsoWatcher>(&FakeAddonsDisc)) {}

  std::filesystem::path Base() const { return folder_.path() / L"base"; }
  std::filesystem::path DropFolder() const { return Base() / L"ISOs GO HERE"; }
  std::filesystem::path GameFolder(const std::wstring& id) const { return Base() / id / L"game"; }
  std::filesystem::path PartFolder(const std::wstring& id) const {
    return Base() / id / L"game.part";
  }

  // Writes a game disc image of that title at `at`.
  std::filesystem::path WriteGame(const std::filesystem::path& at,
                                  uint32_t title_id = testkit::kTitleGameA) {
    testkit::XdvdfsWriter writer;
    AddGameFiles(writer, title_id);
    return Write(writer, at);
  }
  std::filesystem::path Write(const testkit::XdvdfsWriter& writer, const std::filesystem::path& at) {
    std::filesystem::create_directories(at.parent_path());
    writer.Write(at);
    return at;
  }

  static bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Runs one request and waits until the watcher has finished it.
  void Handle(const std::function<void()>& request) {
    const int before = watcher_->Handled();
    request();
    ASSERT_TRUE(WaitFor([&] { return watcher_->Handled() > before; }));
  }
  void StartAndScan() {
    Handle([&] { watcher_->Start(Base()); });
  }

  testkit::TempFolder folder_;
  std::unique_ptr<IsoWatcher> watcher_;
};
