/*
 * Maps button names to numbers and derives the held button from the time alone, with no stored
 * state.
 */
#include "launcher/shell/settings/test_pad.h"

namespace {
// The index is the button number returned, so the order matters.
const char* const kButtonNames[kTestPadButtons] = {"a",     "b",   "x",  "y",  "back",
                                                   "guide", "start", "ls", "rs", "lb",
                                                   "rb",    "up",  "down", "left", "right"};

int ButtonFromName(const std::string& name) {
  for (int i = 0; i < kTestPadButtons; ++i) {
    if (name == kButtonNames[i]) return i;
  }
  return -1;
}
}  // namespace

std::vector<int> ParsePadButtons(const std::string& names) {
  std::vector<int> out;
  size_t start = 0;
  for (;;) {
    size_t comma = names.find(',', start);
    std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    out.push_back(ButtonFromName(name));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

PadStep PadStepAt(const std::vector<int>& buttons, uint64_t ticks) {
  // Steps of 75 ms alternate between released (even) and held (odd): at 2375 ms step is 5 and i is
  // 2, so the third entry is held.
  const uint64_t step = ticks < 2000 ? 0 : (ticks - 2000) / 75;
  const uint64_t i = step / 2;
  PadStep result;
  // An i equal to the size still touches the pad, which releases the last button; after that span
  // it is left alone.
  if (i > buttons.size()) return result;
  result.touch = true;
  if (step % 2 == 1 && i < buttons.size()) result.pressed = buttons[i];
  return result;
}
