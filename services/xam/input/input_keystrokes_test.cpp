/*
 * Drives the scanner with made-up times and pad states, so the results depend on no real clock or
 * controller. Most cases scan and then drain the queue, which leaves just the events of the latest
 * scan to check. The last two push entries directly to test trimming and taking without any scan.
 */
#include "services/xam/input/input_keystrokes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Empties only the matching events, oldest first. The scanner's key states stay, so a held key is
// still held at the next scan.
std::vector<Keystroke> Drain(KeystrokeScanner& scanner, uint32_t wanted = 255) {
  std::vector<Keystroke> out;
  Keystroke k{};
  while (scanner.Take(wanted, k)) out.push_back(k);
  return out;
}

XINPUT_GAMEPAD Buttons(uint16_t b) {
  XINPUT_GAMEPAD s{};
  s.buttons = b;
  return s;
}

TEST(Keystrokes, HoldingARepeatsFrom400MsEvery100MsAndReleases) {
  KeystrokeScanner scanner;
  const XINPUT_GAMEPAD a = Buttons(0x1000);
  // {time, pressed, expected flags or 0 for none}
  struct Step {
    // The press at 1000 sets the deadline to 1400, so 1399 is one millisecond short. The repeat at
    // 1500 moves it to 1600; the late scan at 1750 sends one repeat and moves it to 1850, which is
    // why 1800 gives nothing. After the release at 1860, the press at 2000 is a new down.
    uint64_t ms;
    bool pressed;
    uint16_t flags;
  } const steps[] = {{1000, true, 1},  {1100, true, 0},  {1399, true, 0}, {1400, true, 5},
                     {1450, true, 0},  {1499, true, 0},  {1500, true, 5}, {1750, true, 5},
                     {1800, true, 0},  {1850, true, 5},  {1860, false, 2}, {1900, false, 0},
                     {2000, true, 1}};
  for (const Step& s : steps) {
    scanner.Scan(0, true, s.pressed ? a : XINPUT_GAMEPAD{}, s.ms);
    const std::vector<Keystroke> events = Drain(scanner);
    if (s.flags == 0) {
      EXPECT_TRUE(events.empty()) << "at " << s.ms;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << "at " << s.ms;
    EXPECT_EQ(events[0].virtual_key, 0x5800);
    EXPECT_EQ(events[0].flags, s.flags) << "at " << s.ms;
    EXPECT_EQ(events[0].user_index, 0);
  }
}

TEST(Keystrokes, TriggerCountsAbove30AndSticksBeyond0x4000) {
  KeystrokeScanner scanner;
  XINPUT_GAMEPAD s{};
  // Values sit on a threshold or one step past it: 30 and both 0x4000 magnitudes must not count,
  // while 31 and both 0x4001 magnitudes must.
  s.left_trigger = 30;
  s.right_trigger = 31;
  s.left_y = 0x4000;
  s.left_x = -0x4001;
  s.right_y = -0x4000;
  s.right_x = 0x4001;
  scanner.Scan(1, true, s, 0);
  std::vector<uint16_t> keys;
  for (const Keystroke& k : Drain(scanner)) keys.push_back(k.virtual_key);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x5807, 0x5823, 0x5832}));
}

TEST(Keystrokes, RowsAreScannedInTableOrder) {
  KeystrokeScanner scanner;
  // All button bits are set but triggers and sticks are 0, so 0x5806, 0x5807 and the rows from
  // 0x5820 on give no event.
  scanner.Scan(0, true, Buttons(0xFFFF), 0);
  std::vector<uint16_t> keys;
  for (const Keystroke& k : Drain(scanner)) keys.push_back(k.virtual_key);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x5800, 0x5801, 0x5802, 0x5803, 0x5804, 0x5805, 0x5810,
                                         0x5811, 0x5812, 0x5813, 0x5814, 0x5815, 0x5816, 0x5817}));
}

TEST(Keystrokes, DisconnectedPadReleasesItsKeys) {
  KeystrokeScanner scanner;
  scanner.Scan(2, true, Buttons(0x2000 | 0x0010), 0);
  // Throws away the two down events so that the next drain holds only releases.
  Drain(scanner);
  scanner.Scan(2, false, XINPUT_GAMEPAD{}, 10);
  const std::vector<Keystroke> events = Drain(scanner);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].virtual_key, 0x5801);
  EXPECT_EQ(events[0].flags, 2);
  EXPECT_EQ(events[0].user_index, 2);
  EXPECT_EQ(events[1].virtual_key, 0x5814);
  scanner.Scan(2, false, XINPUT_GAMEPAD{}, 20);
  EXPECT_TRUE(Drain(scanner).empty());
}

TEST(Keystrokes, QueueKeepsTheNewest64) {
  KeystrokeScanner scanner;
  // The virtual key doubles as the push number: of 0 to 69, trimming drops 0 to 5.
  for (uint16_t i = 0; i < 70; ++i) scanner.Push({i, 1, 0});
  scanner.TrimQueue();
  ASSERT_EQ(scanner.QueueSize(), 64u);
  const std::vector<Keystroke> events = Drain(scanner);
  EXPECT_EQ(events.front().virtual_key, 6);
  EXPECT_EQ(events.back().virtual_key, 69);
}

TEST(Keystrokes, TakingForOneUserLeavesTheOthersQueued) {
  KeystrokeScanner scanner;
  scanner.Push({0x5800, 1, 0});
  scanner.Push({0x5801, 1, 1});
  scanner.Push({0x5802, 1, 0});
  Keystroke k{};
  EXPECT_FALSE(scanner.Take(3, k));
  ASSERT_TRUE(scanner.Take(1, k));
  EXPECT_EQ(k.virtual_key, 0x5801);
  ASSERT_TRUE(scanner.Take(255, k));
  EXPECT_EQ(k.virtual_key, 0x5800);
  EXPECT_EQ(scanner.QueueSize(), 1u);
}

}  // namespace
