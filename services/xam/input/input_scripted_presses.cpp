/*
 * Turns a text list of timed button names into the button bits held at a given moment. The first
 * LoadScriptedPresses call that finds no test list parses the environment variable and keeps the
 * result for the life of the process. ScriptedButtonsAt holds no state, so callers may ask about
 * times in any order.
 */
#include "services/xam/input/input_scripted_presses.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "runtime/log/log.h"
#include "services/xam/input/input_gamepad.h"

namespace {

struct PressName {
  const char* name;
  uint16_t buttons;
};

constexpr PressName kPressNames[] = {
    {"a", pad_button::kA},
    {"b", pad_button::kB},
    {"x", pad_button::kX},
    {"y", pad_button::kY},
    {"lb", pad_button::kLeftShoulder},
    {"rb", pad_button::kRightShoulder},
    {"up", pad_button::kDpadUp},
    {"down", pad_button::kDpadDown},
    {"left", pad_button::kDpadLeft},
    {"right", pad_button::kDpadRight},
    {"start", pad_button::kStart},
    {"back", pad_button::kBack},
    {"l3", pad_button::kLeftThumb},
    {"r3", pad_button::kRightThumb},
};

const uint64_t g_input_start_tick = GetTickCount64();
// Not owned: whoever installs a list must keep it alive and unchanged until it is replaced.
std::atomic<const std::vector<ScriptedPress>*> g_test_presses{nullptr};

}  // namespace

uint16_t PressNameButtons(std::string_view name) {
  for (const PressName& p : kPressNames) {
    if (name == p.name) return p.buttons;
  }
  return 0;
}

std::vector<ScriptedPress> ParseScriptedPresses(std::string_view value) {
  std::vector<ScriptedPress> out;
  size_t start = 0;
  // Each pass moves start past a comma, or past the end after the last piece. For "2:a", of size
  // 3, start becomes 4 and the loop ends.
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    const std::string_view piece = value.substr(start, comma - start);
    start = comma + 1;
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    const uint16_t buttons = PressNameButtons(piece.substr(colon + 1));
    if (buttons == 0) continue;
    // strtod stops at the colon; no number at all gives 0.
    const std::string number(piece.substr(0, colon));
    out.push_back({std::strtod(number.c_str(), nullptr), buttons});
  }
  return out;
}

uint16_t ScriptedButtonsAt(const std::vector<ScriptedPress>& presses, double now_seconds) {
  uint16_t buttons = 0;
  for (const ScriptedPress& p : presses) {
    if (p.seconds <= now_seconds && now_seconds < p.seconds + 0.25) buttons |= p.buttons;
  }
  return buttons;
}

std::vector<ScriptedPress> ReadScriptedPresses(const char* value) {
  if (!value) return {};
  std::vector<ScriptedPress> list = ParseScriptedPresses(value);
  Log("input: %zu scripted presses from VOSK_PRESS", list.size());
  return list;
}

const std::vector<ScriptedPress>& LoadScriptedPresses() {
  // Pairs with the release store in the setter, so a thread that sees the pointer also sees the
  // finished list.
  if (const std::vector<ScriptedPress>* installed = g_test_presses.load(std::memory_order_acquire)) {
    return *installed;
  }
  // A local static is initialized once even when threads race here. The list is never deleted, so
  // returned references stay valid during process exit.
  static const std::vector<ScriptedPress>* presses =
      new std::vector<ScriptedPress>(ReadScriptedPresses(std::getenv("VOSK_PRESS")));
  return *presses;
}

void SetScriptedPressesForTests(const std::vector<ScriptedPress>* presses) {
  g_test_presses.store(presses, std::memory_order_release);
}

uint64_t InputStartTick() { return g_input_start_tick; }
