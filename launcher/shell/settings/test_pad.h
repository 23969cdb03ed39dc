// The test hook LAUNCHER_TEST_PAD: a virtual game controller presses a list
// of buttons in turn, one every 150 ms from 2075 ms after SDL started.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTestPadButtons = 15;

// Comma-separated names -> SDL game-controller button numbers ("a" 0 ..
// "right" 14); any other name, also an empty one, is a pause (-1).
std::vector<int> ParsePadButtons(const std::string& names);

struct PadStep {
  bool touch = false;    // false: the buttons are left as they are
  int pressed = -1;      // with touch: the one button held (-1 all released)
};

// What the pad does at `ticks` ms after SDL started.
PadStep PadStepAt(const std::vector<int>& buttons, uint64_t ticks);
