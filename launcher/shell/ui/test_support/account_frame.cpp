/*
 * Runs the launcher window headless against a test relay, with environment variables that point to
 * the relay and to a temporary folder. The constructor replaces the callback that LauncherFrame
 * set with one that calls WatchAccount before it draws. Session, request state and form buffers
 * live outside the object, behind free functions, so the constructor and the destructor both wait
 * for a running request and then clear them. Input is aimed with the rectangles recorded in the
 * last frame.
 */
#include "launcher/shell/ui/test_support/account_frame.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "launcher/online/account_store.h"
#include "launcher/shell/ui/account_screen.h"
#include "launcher/shell/ui/frame_loop.h"
#include "launcher/shell/ui/launcher_window.h"

namespace {

// Polls up to 600 times at 100 ms, about a minute. A request still running after that comes back
// as Busy, so the result has to be looked at.
RequestState WaitForIdle() {
  for (int i = 0; i < 600 && AccountState() == RequestState::Busy; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return AccountState();
}

}  // namespace

AccountFrame::AccountFrame()
    : relay_env_(L"LAUNCHER_RELAY", WidenAscii(relay.address()).c_str()),
      data_env_(L"LAUNCHER_DATA", (data_folder.path() / L"launcher").c_str()) {
  EXPECT_TRUE(relay.running()) << "no test relay: relay\\launcher_shell_ui.port is missing";
  relay.Reset();
  // The reset comes after the wait, since a request left running by an earlier test could
  // otherwise finish into the fresh state.
  WaitForIdle();
  ClearSession();
  ResetAccountState();
  AccountFormBuffers() = AccountForm{};
  calls_ = frame.services.Calls();
  ui().SetFrame([this] {
    WatchAccount(frame.state);
    DrawLauncherWindow(frame.state, frame.readouts, calls_);
  });
}

AccountFrame::~AccountFrame() {
  WaitForIdle();
  ClearSession();
  ResetAccountState();
  AccountFormBuffers() = AccountForm{};
}

void AccountFrame::MakeAccount(const std::string& email, const std::string& username,
                               const std::string& password) const {
  // The relay works out the key from email and password, and the sign-up sends that key on. A
  // status other than 201 fails the test but lets it run on.
  const std::string key =
      relay.Control("POST", "/_test/pbkdf2", "email: " + email + "\npassword: " + password + "\n");
  uint32_t status = 0;
  relay.Control("POST", "/account/signup", "email: " + email + "\nusername: " + username + "\nkey: " + key + "\n",
                &status);
  EXPECT_EQ(status, 201u);
}

RequestState AccountFrame::FramesUntilIdle() {
  // The request runs on its own thread: no frames are needed meanwhile, and
  // none may take the end before it is read here.
  const RequestState seen = WaitForIdle();
  frame.Frames(1);
  return seen;
}

int AccountFrame::ActiveEntry() {
  const std::vector<const RecordedItem*> entries = Entries();
  ui().MakeCurrent();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->id == GImGui->ActiveId) return static_cast<int>(i);
  }
  return -1;
}

// The pointers lead into the harness's record of the last frame, so use them before drawing
// another.
std::vector<const RecordedItem*> AccountFrame::Entries() {
  std::vector<const RecordedItem*> entries;
  for (const RecordedItem& item : frame.ui().Items()) {
    if (item.label == "##text") entries.push_back(&item);
  }
  return entries;
}

void AccountFrame::TypeInto(size_t entry, const std::string& text) {
  const std::vector<const RecordedItem*> entries = Entries();
  ASSERT_LT(entry, entries.size());
  // Copied out before the first frame below replaces the records that the pointers lead to.
  const ImVec2 centre = entries[entry]->rect.GetCenter();
  ui().MakeCurrent();
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(centre.x, centre.y);
  frame.Frames(1);
  io.AddMouseButtonEvent(0, true);
  frame.Frames(1);
  io.AddMouseButtonEvent(0, false);
  frame.Frames(1);
  ui().Key(ImGuiKey_End);  // after what is there, nothing selected
  ui().Type(text);
  frame.Frames(1);
}

std::string AccountFrame::RelayLog(const std::string& prefix) const {
  std::istringstream log(relay.Log());
  std::string line, kept;
  while (std::getline(log, line)) {
    // A line shorter than the prefix does not match; an empty prefix keeps the whole log.
    if (line.compare(0, prefix.size(), prefix) == 0) kept += line + "\n";
  }
  return kept;
}
