/*
 * Runs the bug-report popup in a headless launcher frame and checks both the screen and the report
 * files it leaves. The fixture gives the game at index 1 a folder with a log and points the
 * launcher's data folder at a temporary one, so that pending reports can be read back from disk.
 * Tests open the popup through the start hook, then click or press keys, and read the counters of
 * the services to see whether logs were read and the sender was woken.
 */
#include "launcher/shell/ui/report_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "launcher/service/reports.h"
#include "launcher/shell/test_support/pending_reports.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "launcher/shell/ui/on_screen_keyboard.h"
#include "launcher/shell/ui/small_popups.h"
#include "launcher/shell/ui/test_support/launcher_frame_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, line endings included.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteLines(const fs::path& path, const char* prefix, int count) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= count; ++i) out << prefix << " line " << i << "\r\n";
}

// Sets up one game with files on disk; each test gets a new instance, so state, folder and
// counters don't carry over.
class ReportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = temp_.path() / L"dravik12";
    fs::create_directories(game_);
    frame_.state.games[1].game_folder = game_;
    frame_.state.games[1].exe_path = game_ / L"dravik12.exe";
    WriteLines(game_ / L"dravik12.log", "host", 10);
    frame_.services.count_real = true;
  }
  void OpenWith(const char* text) {
    // The text goes straight into the state before the popup opens, as if left from earlier use;
    // it has to fit report_text with its terminator.
    std::strcpy(frame_.state.report_text.data(), text);
    frame_.state.open_on_start = "bug";
    frame_.state.first_frame = true;
    frame_.Frames(3);
    ASSERT_EQ(frame_.ui().OpenPopup(), kReportPopup);
  }
  std::vector<fs::path> Pending() { return PendingReportFiles(); }
  testkit::TempFolder temp_;
  // Declared after temp_, whose path it needs, and before frame_, so the variable is set while the
  // frame is built and still set when it is destroyed.
  ScopedEnv data_{L"LAUNCHER_DATA", (temp_.path() / L"data").wstring()};
  fs::path game_;
  LauncherFrame frame_;
};

TEST_F(ReportScreen, OpenHookKeepsTheTextAndAnEmptyTextCantBeSent) {
  OpenWith("");
  const RecordedItem* send = frame_.ui().Find("Send report");
  ASSERT_NE(send, nullptr);
  EXPECT_TRUE(send->disabled);
  // The click finds the button, but a disabled one does nothing: no report text reaches the
  // services.
  ASSERT_TRUE(frame_.ui().Click("Send report"));
  EXPECT_TRUE(frame_.services.report_texts.empty());
  EXPECT_EQ(frame_.ui().OpenPopup(), kReportPopup);

  const float s = frame_.Scale();
  const RecordedItem* popup = frame_.ui().Find(kReportPopup);
  EXPECT_NEAR(popup->rect.GetWidth(), 760 * s, 0.01f);
  // Matches ButtonLineAbove(70): the buttons start 70 design units above the popup's lower edge.
  EXPECT_NEAR(send->rect.Min.y, popup->rect.Max.y - 70 * s, 0.01f);
  EXPECT_NEAR(send->rect.GetWidth(), 200 * s, 0.01f);
  EXPECT_NEAR(frame_.ui().Find("Cancel")->rect.GetWidth(), 160 * s, 0.01f);

  LauncherFrame again;
  std::strcpy(again.state.report_text.data(), "what I wrote before");
  again.state.open_on_start = "bug";
  again.state.first_frame = true;
  again.Frames(2);
  EXPECT_STREQ(again.state.report_text.data(), "what I wrote before");
  EXPECT_FALSE(again.ui().Find("Send report")->disabled);
  // The text box has the focus when the screen opens: typing goes there.
  again.ui().Type(" and more");
  // The two parts are looked for separately, so the result doesn't depend on where the caret
  // lands.
  const std::string text = again.state.report_text.data();
  EXPECT_NE(text.find(" and more"), std::string::npos) << text;
  EXPECT_NE(text.find("what I wrote before"), std::string::npos) << text;
}

TEST_F(ReportScreen, SentReportCarriesTheTextAndTheLogsAndIsCountedAtOnce) {
  WriteLines(game_ / L"vkd3d.log", "vkd3d", 5);
  OpenWith("The kick-off froze.");
  ASSERT_TRUE(frame_.ui().Click(frame_.state.games[1].title));
  EXPECT_EQ(frame_.state.report_game, 1);
  frame_.Frames(1);
  ASSERT_TRUE(frame_.ui().Click("Send report"));

  const std::vector<fs::path> pending = Pending();
  ASSERT_EQ(pending.size(), 1u);
  const std::string report = ReadAll(pending[0]);
  EXPECT_NE(report.find("kind: bug"), std::string::npos) << report;
  EXPECT_NE(report.find("game: Dravik KRL 12"), std::string::npos) << report;
  EXPECT_NE(report.find("The kick-off froze."), std::string::npos);
  EXPECT_NE(report.find("host line 10"), std::string::npos) << report;
  // The line breaks on both sides make this match the heading as a whole line.
  EXPECT_NE(report.find("\n--- end of vkd3d-proton's log (graphics on Linux)\n"), std::string::npos);
  EXPECT_NE(report.find("vkd3d line 5"), std::string::npos);
  EXPECT_EQ(frame_.services.log_reads, 1);
  EXPECT_EQ(frame_.services.wakes, 1);
  // Counted in the frame of the press, not at the next timed refresh.
  EXPECT_EQ(frame_.state.pending_reports, 1);
  EXPECT_EQ(frame_.state.footer_message, "Thanks, your bug report was saved and will be sent.");
  frame_.Frames(1);
  EXPECT_EQ(frame_.ui().OpenPopup(), "");
  EXPECT_TRUE(frame_.ui().Shows("1 report waiting to be sent"));
  // The text, the game and the flag stay for the next report.
  EXPECT_STREQ(frame_.state.report_text.data(), "The kick-off froze.");
}

TEST_F(ReportScreen, WithoutTheLogFlagNoLogIsRead) {
  // Both logs exist, so their absence from the report comes from the flag alone.
  WriteLines(game_ / L"vkd3d.log", "vkd3d", 5);
  frame_.state.report_game = 1;
  OpenWith("No sound.");
  ASSERT_TRUE(frame_.ui().Click("Add the end of the game's last log"));
  EXPECT_FALSE(frame_.state.report_add_log);
  ASSERT_TRUE(frame_.ui().Click("Send report"));
  EXPECT_EQ(frame_.services.log_reads, 0);
  ASSERT_EQ(frame_.services.report_logs.size(), 1u);
  EXPECT_EQ(frame_.services.report_logs[0], "");
  const std::vector<fs::path> pending = Pending();
  ASSERT_EQ(pending.size(), 1u);
  const std::string report = ReadAll(pending[0]);
  EXPECT_NE(report.find("No sound."), std::string::npos);
  // Every line WriteLines makes contains "line", so one leaked log line would be found.
  EXPECT_EQ(report.find("line"), std::string::npos) << report;
}

TEST_F(ReportScreen, AReportThatCouldntBeWrittenKeepsTheScreenAndTheText) {
  // The data folder's "reports" is a file: the pending folder can't be made.
  fs::create_directories(temp_.path() / L"data");
  std::ofstream(temp_.path() / L"data" / L"reports") << "in the way";
  OpenWith("It crashed at half time.");
  ASSERT_TRUE(frame_.ui().Click("Send report"));
  // The writer was called; the screen goes by the file that isn't there, so the sender isn't
  // woken.
  EXPECT_EQ(frame_.services.report_texts.size(), 1u);
  EXPECT_EQ(frame_.state.footer_message, "The bug report couldn't be saved. Is the drive full?");
  EXPECT_EQ(frame_.services.wakes, 0);
  frame_.Frames(1);
  EXPECT_EQ(frame_.ui().OpenPopup(), kReportPopup);
  EXPECT_STREQ(frame_.state.report_text.data(), "It crashed at half time.");
  ASSERT_TRUE(frame_.ui().Click("Cancel"));
  EXPECT_EQ(frame_.ui().OpenPopup(), "");
}

}  // namespace

namespace {

TEST_F(ReportScreen, GamepadAloneWritesAndSendsAReport) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  OpenWith("");
  OskNoteEvent(e);  // a pad button: the focused text box opens the keyboard
  frame_.Frames(3);
  std::vector<std::pair<ImGuiKey, const char*>> steps = {
      {ImGuiKey_GamepadDpadRight, "right"}, {ImGuiKey_GamepadFaceDown, "a"}, {ImGuiKey_GamepadDpadRight, "right"},
      {ImGuiKey_GamepadFaceDown, "a"},      {ImGuiKey_GamepadFaceUp, "y"},   {ImGuiKey_GamepadDpadUp, "up"},
      {ImGuiKey_GamepadFaceDown, "a"},      {ImGuiKey_GamepadStart, "start"}, {ImGuiKey_GamepadDpadDown, "down"},
      {ImGuiKey_GamepadDpadDown, "down"},   {ImGuiKey_GamepadFaceDown, "a"}};
  std::vector<std::string> focus;
  // Focus starts on q: right and A type w, then e; Y types a space; up from e reaches 3 in the
  // digit row. Indexes 7 and 9 checked below are Start and the second step down.
  for (const auto& [key, name] : steps) {
    frame_.ui().Key(key);
    frame_.Frames(2);
    focus.push_back(name + std::string(" ") + frame_.ui().FocusedLabel());
  }
  // The keyboard opened on the text box, typed two letters, a space and a
  // digit, closed on Start; two steps down led to "Send report".
  EXPECT_EQ(focus[7], "start ");
  EXPECT_EQ(focus[9], "down Send report");
  EXPECT_STREQ(frame_.state.report_text.data(), "we 3");
  // The last A press, on the send button, has written the report.
  const std::vector<fs::path> pending = Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_NE(ReadAll(pending[0]).find("\n--- what happened\nwe 3\n"), std::string::npos);
  EXPECT_EQ(frame_.ui().OpenPopup(), "");
  // Back to the keyboard and the mouse.
  e.type = SDL_KEYDOWN;
  // The mode is global, so leaving it on the gamepad would make later tests' text boxes open the
  // keyboard.
  OskNoteEvent(e);
}

}  // namespace
