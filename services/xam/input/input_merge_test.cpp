/*
 * Checks the state merged from host pads, keyboard, scripted presses and the remote channel. Each
 * test sets fields on a FakeInputDevices, which MergedPadState then reads in place of real
 * devices. The keyboard snapshot, the scripted list and the remote channel are shared by the whole
 * process, so a test that installs a list or channel takes it out again at its end.
 */
#include "services/xam/input/input_merge.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "services/xam/remote/remote_commands.h"
#include "services/xam/remote/remote_control.h"
#include "services/xam/test_support/fake_input_devices.h"

namespace {

struct KeyCase {
  const char* what;
  std::set<int> keys;
  // Initializers below run in field order: buttons, the two triggers, left x, left y, right x,
  // right y.
  XINPUT_GAMEPAD expected;
};

class KeyboardAsPad0 : public ::testing::TestWithParam<KeyCase> {};

// No host pad is connected, so whatever comes out is from the keys alone.
TEST_P(KeyboardAsPad0, GivesThePadInputOfTheKeys) {
  FakeInputDevices devices;
  devices.keys = GetParam().keys;
  XINPUT_GAMEPAD out{};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_TRUE(out == GetParam().expected) << GetParam().what << ": buttons " << out.buttons
                                          << " lx " << out.left_x << " ly " << out.left_y;
}

// Several keys in one case check that bits combine: 1, 3, C and V give 0x0100 | 0x0200 | 0x0040 |
// 0x0080 = 0x03C0. In the last case L and J cancel on right x, and K alone still drives right y to
// -32767.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardAsPad0,
    ::testing::Values(
        KeyCase{"space", {VK_SPACE}, {0x1000, 0, 0, 0, 0, 0, 0}},
        KeyCase{"enter esc", {VK_RETURN, VK_ESCAPE}, {0x0030, 0, 0, 0, 0, 0, 0}},
        KeyCase{"arrows", {VK_UP, VK_RIGHT}, {0x0009, 0, 0, 0, 0, 0, 0}},
        KeyCase{"1 3 c v", {'1', '3', 'C', 'V'}, {0x03C0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"backspace q e", {VK_BACK, 'Q', 'E'}, {0xE000, 0, 0, 0, 0, 0, 0}},
        KeyCase{"w", {'W'}, {0, 0, 0, 0, 32767, 0, 0}},
        KeyCase{"w and s", {'W', 'S'}, {0, 0, 0, 0, 0, 0, 0}},
        KeyCase{"a", {'A'}, {0, 0, 0, -32767, 0, 0, 0}},
        KeyCase{"f r", {'F', 'R'}, {0, 255, 255, 0, 0, 0, 0}},
        KeyCase{"i j", {'I', 'J'}, {0, 0, 0, 0, 0, -32767, 32767}},
        KeyCase{"l and j", {'L', 'J', 'K'}, {0, 0, 0, 0, 0, 0, -32767}}));

TEST(MergedPad, KeyboardIsIgnoredWhileAnotherWindowIsInFront) {
  FakeInputDevices devices;
  devices.in_front = false;
  devices.keys = {VK_SPACE, 'W'};
  devices.connected[0] = true;
  // The host pad's button must still come through, which shows that only the keyboard part depends
  // on the window in front.
  devices.pads[0].buttons = 0x2000;
  XINPUT_GAMEPAD out{};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, 0x2000);
  EXPECT_EQ(out.left_y, 0);
}

TEST(MergedPad, StickAxisTakesTheLargerMagnitudeAndTiesKeepThePad) {
  FakeInputDevices devices;
  devices.connected[0] = true;
  devices.keys = {'D'};
  // D gives +32767, which beats the pad's 20000.
  devices.pads[0].left_x = 20000;
  XINPUT_GAMEPAD out{};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.left_x, 32767);
  // Now both sides have magnitude 32767 with opposite signs, and the pad's value stays.
  devices.pads[0].left_x = -32767;
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.left_x, -32767);
  devices.pads[0].left_trigger = 10;
  devices.keys = {'F'};
  devices.now_ms += 1;  // the keyboard is read again 1 ms after the last read
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.left_trigger, 255);
}

// The keyboard and the foreground window are read at most once a
// millisecond: a change shows in the first poll made 1 ms or more after it,
// while the host pad is read at every poll.
TEST(MergedPad, KeyboardChangesShowInTheFirstPollAMillisecondLater) {
  FakeInputDevices devices;
  devices.connected[0] = true;
  XINPUT_GAMEPAD out{};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, 0);

  devices.keys = {VK_SPACE};
  devices.pads[0].buttons = pad_button::kX;
  ASSERT_TRUE(MergedPadState(0, out));  // the same millisecond: the pad is new, the keys not yet
  EXPECT_EQ(out.buttons, pad_button::kX);
  devices.now_ms += 1;
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, pad_button::kX | pad_button::kA);

  devices.keys.clear();
  // The release needs a fresh snapshot as well; without moving the clock, the space key would
  // still show as held.
  devices.now_ms += 5;
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, pad_button::kX);

  // Another window in front counts from the next read too.
  devices.keys = {VK_SPACE};
  devices.in_front = false;
  devices.now_ms += 1;
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, pad_button::kX);

  // New devices are read at once, whatever their clock says.
  FakeInputDevices other;
  // With equal clocks the old snapshot is 0 ms old, so only the changed device generation can
  // force a new read. The second fake has no pad connected, which is why kX is gone from the
  // result.
  other.now_ms = devices.now_ms;
  other.keys = {VK_SPACE};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, pad_button::kA);
}

TEST(MergedPad, Pad0IsConnectedWithoutAControllerOthersAreNot) {
  FakeInputDevices devices;
  XINPUT_GAMEPAD out{};
  EXPECT_TRUE(MergedPadState(0, out));
  for (uint32_t pad = 1; pad < 4; ++pad) EXPECT_FALSE(MergedPadState(pad, out)) << pad;
  devices.connected[2] = true;
  devices.pads[2].buttons = 0x0010;
  devices.keys = {VK_SPACE};  // the keyboard belongs to pad 0 only
  ASSERT_TRUE(MergedPadState(2, out));
  EXPECT_EQ(out.buttons, 0x0010);
}

TEST(MergedPad, ScriptedPressesHoldTheirButtonsForAQuarterSecond) {
  FakeInputDevices devices;
  // The name zz is unknown and its piece is dropped, so the timeline expects nothing at 3.0.
  const std::vector<ScriptedPress> presses = ParseScriptedPresses("2:a,2.5:start,3:zz");
  SetScriptedPressesForTests(&presses);
  struct {
    double seconds;
    // Each window includes its start and excludes its end: the press at 2 still holds at 2.249 and
    // is over at 2.25.
    uint16_t buttons;
  } const timeline[] = {{1.999, 0}, {2.0, 0x1000}, {2.249, 0x1000}, {2.25, 0},
                        {2.5, 0x0010}, {2.749, 0x0010}, {2.75, 0}, {3.0, 0}};
  for (const auto& step : timeline) {
    devices.SetSecondsSinceStart(step.seconds);
    XINPUT_GAMEPAD out{};
    ASSERT_TRUE(MergedPadState(0, out));
    EXPECT_EQ(out.buttons, step.buttons) << "at " << step.seconds << " s";
  }
  // The installed list is a local of this test, so the pointer to it must be cleared before the
  // list goes out of scope.
  SetScriptedPressesForTests(nullptr);
}

TEST(MergedPad, RemoteChannelIsPad0sOnlySourceWhileOn) {
  FakeInputDevices devices;
  // Pads 0 and 1 are connected and a key is down, so the empty pad 0 and the absent pad 1 below
  // show that remote control shuts out local input.
  devices.connected[0] = devices.connected[1] = true;
  devices.pads[0].buttons = 0x4000;
  devices.keys = {VK_SPACE};
  RemoteChannel channel(nullptr);
  SetRemoteChannelForTests(&channel);
  XINPUT_GAMEPAD out{};
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, 0);
  EXPECT_FALSE(MergedPadState(1, out));
  // One command can mix a button and a trigger: b sets 0x2000 and rt sets the right trigger to
  // 255.
  channel.RunLine("press b+rt 500", devices.now_ms);
  ASSERT_TRUE(MergedPadState(0, out));
  EXPECT_EQ(out.buttons, 0x2000);
  EXPECT_EQ(out.right_trigger, 255);
  // The channel is a local too and has to be uninstalled before it is destroyed.
  SetRemoteChannelForTests(nullptr);
}

}  // namespace
