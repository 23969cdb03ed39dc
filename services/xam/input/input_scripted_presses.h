// Scripted presses of pad 0 from VOSK_PRESS: "seconds:name" pieces joined
// with commas; each holds its buttons for 250 ms from its time.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct ScriptedPress {
  double seconds;  // after process start
  uint16_t buttons;
};

// The button bits of a press name (a, b, x, y, lb, rb, up, down, left,
// right, start, back, l3, r3; exact, lower-case); 0 for an unknown name.
uint16_t PressNameButtons(std::string_view name);

// Parses a VOSK_PRESS value. Pieces without a colon and unknown names are
// skipped; a piece without a leading number counts as 0 seconds.
std::vector<ScriptedPress> ParseScriptedPresses(std::string_view value);

// The buttons of every press with seconds <= now < seconds + 0.25.
uint16_t ScriptedButtonsAt(const std::vector<ScriptedPress>& presses, double now_seconds);

// Parses a VOSK_PRESS value (null = not set) and logs
// "input: %zu scripted presses from VOSK_PRESS" when it is set.
std::vector<ScriptedPress> ReadScriptedPresses(const char* value);

// The process's list: read from VOSK_PRESS once (thread-safe), unless a test
// installed its own list.
const std::vector<ScriptedPress>& LoadScriptedPresses();
// Tests: the list LoadScriptedPresses answers; null returns to VOSK_PRESS.
void SetScriptedPressesForTests(const std::vector<ScriptedPress>* presses);

// The tick count (ms) taken before main; scripted times count from it.
uint64_t InputStartTick();
