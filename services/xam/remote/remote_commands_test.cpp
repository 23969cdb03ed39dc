/*
 * Feeds command lines to a RemoteChannel and checks what its pad, mesh, frame-log and screenshot
 * getters then answer, and which lines were logged. Time is a plain argument, so a hold is tested
 * by asking for the pad at a chosen millisecond, without waiting. The peek tests use a small
 * reserved address range as guest memory, so that readable and unreadable words lie side by side.
 * Logged text goes through Messages, which drops the varying prefix before the comparison.
 */
#include "services/xam/remote/remote_commands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/memory/guest_bytes.h"
#include "runtime/test_support/console_capture.h"
#include "services/xam/remote/remote_peek.h"

namespace {

constexpr uint64_t kNow = 5000000;

// Log lines of a capture without their time and thread prefix.
std::vector<std::string> Messages(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  // The first "] " of a line ends its prefix. The search resumes at the line feed, so a "] "
  // inside the message starts no second entry. For a last line without a line feed, end is npos:
  // substr stops at the end of the text and the next find ends the loop.
  while ((at = text.find("] ", at)) != std::string::npos) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at + 2, end - at - 2));
    at = end;
  }
  return out;
}

// Command names are case-sensitive, and the logged line keeps its double space. Blank and empty
// lines log nothing.
TEST(RemoteCommands, UnknownCommandLogsTheWholeLine) {
  ConsoleCapture capture;
  RemoteChannel channel(nullptr);
  channel.RunLine("Press a  100", kNow);
  channel.RunLine("   ", kNow);
  channel.RunLine("", kNow);
  EXPECT_EQ(Messages(capture.Text()),
            std::vector<std::string>{"remote: unknown command 'Press a  100'"});
}

TEST(RemoteCommands, PressHoldsButtonsAndTriggersForItsTime) {
  RemoteChannel channel(nullptr);
  channel.RunLine("press a+start+lt+zz 500", kNow);
  XINPUT_GAMEPAD pad = channel.PadState(kNow + 499);
  // 0x1010 is A (0x1000) plus Start (0x0010); the unknown name zz adds nothing and doesn't spoil
  // the rest.
  EXPECT_EQ(pad.buttons, 0x1010);
  EXPECT_EQ(pad.left_trigger, 255);
  EXPECT_EQ(pad.right_trigger, 0);
  EXPECT_TRUE(channel.PadState(kNow + 500) == XINPUT_GAMEPAD{});
}

struct DurationCase {
  const char* line;
  // The end is exclusive: with 120, the pad still counts at kNow + 119 and is zero at kNow + 120.
  uint64_t held_ms;  // the pad counts for exactly this long
};

class RemoteHoldTime : public ::testing::TestWithParam<DurationCase> {};

TEST_P(RemoteHoldTime, PadCountsUntilItsDeadline) {
  RemoteChannel channel(nullptr);
  channel.RunLine(GetParam().line, kNow);
  const XINPUT_GAMEPAD zero{};
  // With a hold of 0 the last held millisecond would lie before the command, so there is nothing
  // to check.
  if (GetParam().held_ms > 0) {
    EXPECT_FALSE(channel.PadState(kNow + GetParam().held_ms - 1) == zero) << GetParam().line;
  }
  EXPECT_TRUE(channel.PadState(kNow + GetParam().held_ms) == zero) << GetParam().line;
}

// The two commands treat 0 differently: press falls back to its default of 120 for 0 or a negative
// time, while stick takes 0 as given and holds nothing.
INSTANTIATE_TEST_SUITE_P(Durations, RemoteHoldTime,
                         ::testing::Values(DurationCase{"press a", 120},
                                           DurationCase{"press a 0", 120},
                                           DurationCase{"press a -5", 120},
                                           DurationCase{"press b 1", 1},
                                           DurationCase{"press rt 2000", 2000},
                                           DurationCase{"stick 1 0 0 0", 300},
                                           DurationCase{"stick 1 0 0 0 40", 40},
                                           DurationCase{"stick 1 0 0 0 0", 0}));

TEST(RemoteCommands, StickValuesAreScaledTruncatedAndWrapped) {
  RemoteChannel channel(nullptr);
  channel.RunLine("stick 0.5 -1 2 -0.00001 1000", kNow);
  XINPUT_GAMEPAD pad = channel.PadState(kNow);
  // The scale is 32767 and the fraction is cut toward zero: 0.5 gives 16383.5, so 16383, and
  // -0.00001 gives -0.33, so 0.
  EXPECT_EQ(pad.left_x, 16383);
  EXPECT_EQ(pad.left_y, -32767);
  EXPECT_EQ(pad.right_x, static_cast<int16_t>(65534 & 0xFFFF));  // -2: not limited
  EXPECT_EQ(pad.right_y, 0);
  EXPECT_EQ(pad.buttons, 0);
  // Axes left out count as 0, and the new command takes over although the first hold still has
  // time left.
  channel.RunLine("stick 0.25", kNow);
  pad = channel.PadState(kNow);
  EXPECT_EQ(pad.left_x, 8191);
  EXPECT_EQ(pad.left_y, 0);
}

TEST(RemoteCommands, NewPressReplacesTheWholePad) {
  RemoteChannel channel(nullptr);
  channel.RunLine("stick 1 1 1 1 1000", kNow);
  channel.RunLine("press y 1000", kNow);
  // Both holds would still run at this time, so a stick value left over from the first command
  // would show here.
  const XINPUT_GAMEPAD pad = channel.PadState(kNow + 10);
  EXPECT_EQ(pad.buttons, 0x8000);
  EXPECT_EQ(pad.left_x, 0);
  EXPECT_EQ(pad.right_y, 0);
}

TEST(RemoteCommands, RendererRequestsAreTakenOnce) {
  RemoteChannel channel(nullptr);
  EXPECT_FALSE(channel.TakeMeshRequest());
  EXPECT_EQ(channel.TakeFrameLog(), 0u);
  channel.RunLine("mesh", kNow);
  channel.RunLine("log", kNow);
  channel.RunLine("shot title_screen-2", kNow);
  EXPECT_TRUE(channel.TakeMeshRequest());
  EXPECT_FALSE(channel.TakeMeshRequest());
  EXPECT_EQ(channel.TakeFrameLog(), 1u);
  EXPECT_EQ(channel.TakeFrameLog(), 0u);
  EXPECT_EQ(channel.TakeScreenshot(), "title_screen-2");
  EXPECT_EQ(channel.TakeScreenshot(), "");
  channel.RunLine("log 7", kNow);
  // The later command replaces the pending 7; the counts are not added up.
  channel.RunLine("log x", kNow);  // no number keeps the default
  EXPECT_EQ(channel.TakeFrameLog(), 1u);
}

TEST(RemoteCommands, ShotNamesThatCouldLeaveTheFolderAreRefused) {
  ConsoleCapture capture;
  RemoteChannel channel(nullptr);
  channel.RunLine("shot good", kNow);
  for (const char* line : {"shot ../../evil", "shot a/b", "shot c:x", "shot a.png", "shot x\\y"}) {
    channel.RunLine(line, kNow);
  }
  // A refused name leaves the pending request alone, so "good" survives five refusals.
  EXPECT_EQ(channel.TakeScreenshot(), "good");
  EXPECT_EQ(Messages(capture.Text()).size(), 5u) << capture.Text();
  EXPECT_NE(capture.Text().find("remote: shot name '../../evil' refused"), std::string::npos);
  // A missing name cancels a pending one.
  channel.RunLine("shot keep", kNow);
  channel.RunLine("shot", kNow);
  EXPECT_EQ(channel.TakeScreenshot(), "");
}

// A small stand-in for guest memory: guest pages 0x10000 (committed) and
// 0x11000 (reserved only), the rest never touched.
class PeekFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_space = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x20000, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(g_space, nullptr);
    // One page is committed and the rest stays reserved. Fresh pages are zero-filled, which the
    // tests rely on for the words not stored below.
    ASSERT_NE(VirtualAlloc(g_space + 0x10000, 0x1000, MEM_COMMIT, PAGE_READWRITE), nullptr);
    StoreBE32(g_space + 0x10000, 0x41424344);  // "ABCD"
    StoreBE32(g_space + 0x10004, 0x00017F20);
    StoreBE32(g_space + 0x10FFC, 0x7A7A7A7A);
  }
  // MEM_RELEASE needs a size of 0 and frees the whole reservation, including the committed page.
  void TearDown() override { VirtualFree(g_space, 0, MEM_RELEASE); }
  static const uint8_t* Base() { return g_space; }
  // Static because the channel takes a plain function pointer, which can't carry a fixture object.
  static uint8_t* g_space;
};
uint8_t* PeekFixture::g_space = nullptr;

TEST_F(PeekFixture, CommittedWordsPrintInHexAndText) {
  ConsoleCapture capture;
  RemoteChannel channel(&PeekFixture::Base);
  channel.RunLine("peek 10000 2", kNow);
  // The bytes 00 01 7F of the second word print as dots, as 7F lies just past the printable range;
  // 20 prints as the space at the end.
  EXPECT_EQ(Messages(capture.Text()),
            std::vector<std::string>{"remote: 00010000: 41424344 00017F20  ABCD... "});
}

TEST_F(PeekFixture, WordsOnUncommittedPagesPrintDashes) {
  ConsoleCapture capture;
  RemoteChannel channel(&PeekFixture::Base);
  // The count is decimal: 10 words make one line of 8 and one of 2. The second line starts at
  // 0x10FF8 + 32 = 0x11018. Unreadable words add nothing to the text column.
  channel.RunLine("peek 10FF8 10", kNow);
  EXPECT_EQ(Messages(capture.Text()),
            (std::vector<std::string>{
                "remote: 00010FF8: 00000000 7A7A7A7A -------- -------- -------- -------- "
                "-------- --------  ....zzzz",
                "remote: 00011018: -------- --------  "}));
  // A word from 0x10FFE crosses from the committed page into the reserved one.
  EXPECT_EQ(PeekLine(g_space, 0x10FFE, 1), "00010FFE: --------  ");
}

TEST_F(PeekFixture, DefaultsAndEmptyCount) {
  ConsoleCapture capture;
  RemoteChannel channel(&PeekFixture::Base);
  // An explicit 0 prints no line at all, while a missing count means 4.
  channel.RunLine("peek 10000 0", kNow);
  EXPECT_EQ(capture.Text(), "");
  channel.RunLine("peek 10004", kNow);
  const std::vector<std::string> m = Messages(capture.Text());
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], "remote: 00010004: 00017F20 00000000 00000000 00000000  ... ............");
}

TEST(RemotePeek, NoGuestMemorySaysSo) {
  ConsoleCapture capture;
  RemoteChannel channel([]() -> const uint8_t* { return nullptr; });
  channel.RunLine("peek 82000000", kNow);
  EXPECT_EQ(Messages(capture.Text()),
            std::vector<std::string>{"remote: peek 82000000: guest memory is not reserved"});
}

}  // namespace
