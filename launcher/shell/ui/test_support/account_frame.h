// The launcher's frame with the real account client and cloud controls
// against the test relay that CTest starts for the screen tests, each frame
// after the frame loop's account watch, in a data folder of its own.
#pragma once
#include <string>
#include <vector>

#include "launcher/online/account.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"
#include "tests/support/run_program.h"

class AccountFrame {
 public:
  AccountFrame();
  ~AccountFrame();

  testkit::TempFolder data_folder;
  testrelay::TestRelay relay{"launcher_shell_ui"};
  LauncherFrame frame;
  HeadlessUi& ui() { return frame.ui(); }
  LauncherState& state() { return frame.state; }
  std::filesystem::path data() const { return data_folder.path() / L"launcher"; }

  // An account at the relay whose key is the one the password gives.
  void MakeAccount(const std::string& email, const std::string& username, const std::string& password) const;
  // Waits until no account operation is Busy (at most a minute) and draws
  // one frame; the state that frame began with.
  RequestState FramesUntilIdle();
  // The index in Entries() of the entry being edited; -1 when none is.
  int ActiveEntry();
  // The one-line entries of the last frame ("##text" items), in drawing order.
  std::vector<const RecordedItem*> Entries();
  // Clicks the entry and types the text at its end.
  void TypeInto(size_t entry, const std::string& text);
  // "METHOD PATH" lines of the relay's log that begin with prefix.
  std::string RelayLog(const std::string& prefix) const;

 private:
  testrelay::ScopedEnv relay_env_;
  testrelay::ScopedEnv data_env_;
  HeaderServices calls_;
};
