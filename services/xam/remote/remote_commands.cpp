/*
 * Turns one command line into remote pad input, log output or a request for another part of the
 * program. RunLine splits the line into words and acts on the first. Pad commands store a pad and
 * a deadline, which PadState reads; shot, mesh and log leave a request that the matching Take call
 * hands over once and clears. The mutex guards this shared state, while peek reads guest memory
 * and writes the log without holding it.
 */
#include "services/xam/remote/remote_commands.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/log/log.h"
#include "services/xam/input/input_scripted_presses.h"
#include "services/xam/remote/remote_peek.h"

namespace {

constexpr int64_t kDefaultPressMs = 120;
constexpr int64_t kDefaultStickMs = 300;

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// A decimal integer word, or the default when the word is missing or holds
// no number.
int64_t DecimalOr(const std::vector<std::string>& words, size_t index, int64_t fallback) {
  if (index >= words.size()) return fallback;
  const char* s = words[index].c_str();
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  return end == s ? fallback : static_cast<int64_t>(v);
}

uint32_t HexOr(const std::vector<std::string>& words, size_t index, uint32_t fallback) {
  if (index >= words.size()) return fallback;
  // Base 16 also accepts a 0x prefix, so 82000000 and 0x82000000 are the same address.
  const char* s = words[index].c_str();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s, &end, 16);
  return end == s ? fallback : static_cast<uint32_t>(v);
}

double FractionOr(const std::vector<std::string>& words, size_t index, double fallback) {
  if (index >= words.size()) return fallback;
  const char* s = words[index].c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  return end == s ? fallback : v;
}

// value * 32767 truncated toward zero to a 32-bit integer; its low 16 bits.
int16_t StickAxis(double value) {
  // NaN and values outside the 64-bit range must be replaced before the cast, which is undefined
  // for them. 1.0 gives 32767 and 0.5 gives 16383; 2.0 gives 65534, whose low 16 bits read as -2.
  double product = std::trunc(value * 32767.0);
  if (!(product == product)) product = 0;  // NaN
  if (product > 9.2e18) product = 9.2e18;
  if (product < -9.2e18) product = -9.2e18;
  const uint32_t low32 = static_cast<uint32_t>(static_cast<int64_t>(product));
  return static_cast<int16_t>(static_cast<uint16_t>(low32 & 0xFFFF));
}

XINPUT_GAMEPAD PressPad(std::string_view names) {
  XINPUT_GAMEPAD pad{};
  size_t start = 0;
  // The <= gives the part after the last plus a turn too, even when it is empty. For "a+lt" the
  // parts are "a" and "lt"; then start is 5, past the length of 4, and the loop ends.
  while (start <= names.size()) {
    size_t plus = names.find('+', start);
    if (plus == std::string_view::npos) plus = names.size();
    const std::string_view name = names.substr(start, plus - start);
    start = plus + 1;
    if (name == "lt") {
      pad.left_trigger = 255;
    } else if (name == "rt") {
      pad.right_trigger = 255;
    } else {
      pad.buttons |= PressNameButtons(name);
    }
  }
  return pad;
}

}  // namespace

// Allows ASCII letters, digits, _ and - only, so a name can hold no path separator, dot or drive
// colon. The empty name passes.
bool ScreenshotNameAllowed(std::string_view name) {
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void RemoteChannel::Hold(const XINPUT_GAMEPAD& pad, uint64_t now_ms, int64_t ms) {
  std::lock_guard<SrwMutex> lock(mutex_);
  pad_ = pad;
  // Signed arithmetic lets a negative ms move the deadline back; a result below zero becomes 0
  // instead of wrapping to a time far in the future.
  const int64_t deadline = static_cast<int64_t>(now_ms) + ms;
  hold_deadline_ = deadline < 0 ? 0 : static_cast<uint64_t>(deadline);
}

void RemoteChannel::RunLine(std::string_view line, uint64_t now_ms) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return;
  const std::string& command = words[0];
  if (command == "log") {
    const int64_t n = DecimalOr(words, 1, 1);
    std::lock_guard<SrwMutex> lock(mutex_);
    frame_log_ = static_cast<uint32_t>(n);
  } else if (command == "shot") {
    const std::string name = words.size() > 1 ? words[1] : std::string();
    if (!ScreenshotNameAllowed(name)) {
      Log("remote: shot name '%s' refused (letters, digits, _ and - only)", name.c_str());
      return;
    }
    std::lock_guard<SrwMutex> lock(mutex_);
    screenshot_ = name;
  } else if (command == "mesh") {
    std::lock_guard<SrwMutex> lock(mutex_);
    mesh_request_ = true;
  } else if (command == "peek") {
    const uint32_t address = HexOr(words, 1, 0);
    const int64_t count = DecimalOr(words, 2, 4);
    if (count <= 0) return;
    const uint8_t* base = guest_base_ ? guest_base_() : nullptr;
    if (!base) {
      Log("remote: peek %08X: guest memory is not reserved", address);
      return;
    }
    const uint64_t words = static_cast<uint64_t>(count);
    // Logs one line per group of kPeekWordsPerLine words; the last line holds what is left. The
    // address moves 4 bytes a word and wraps at 32 bits.
    for (uint64_t k = 0; k < words; k += kPeekWordsPerLine) {
      const uint64_t left = words - k;
      const std::string line =
          PeekLine(base, static_cast<uint32_t>(address + 4 * k),
                   static_cast<uint32_t>(left < kPeekWordsPerLine ? left : kPeekWordsPerLine));
      Log("remote: %s", line.c_str());
    }
  } else if (command == "press") {
    const XINPUT_GAMEPAD pad = PressPad(words.size() > 1 ? words[1] : std::string());
    int64_t ms = DecimalOr(words, 2, kDefaultPressMs);
    // A zero or negative time would end the press before any poll could see it, so it becomes 120
    // ms.
    if (ms < 1) ms = kDefaultPressMs;
    Hold(pad, now_ms, ms);
  } else if (command == "stick") {
    XINPUT_GAMEPAD pad{};
    pad.left_x = StickAxis(FractionOr(words, 1, 0));
    pad.left_y = StickAxis(FractionOr(words, 2, 0));
    pad.right_x = StickAxis(FractionOr(words, 3, 0));
    pad.right_y = StickAxis(FractionOr(words, 4, 0));
    // Unlike press, the time is used as given: 0 puts the deadline at now_ms, which lets the pad
    // go at once.
    Hold(pad, now_ms, DecimalOr(words, 5, kDefaultStickMs));
  } else {
    Log("remote: unknown command '%.*s'", static_cast<int>(line.size()), line.data());
  }
}

XINPUT_GAMEPAD RemoteChannel::PadState(uint64_t now_ms) {
  std::lock_guard<SrwMutex> lock(mutex_);
  // The deadline itself no longer counts as held: 120 ms from 1000 still holds at 1119 but not at
  // 1120.
  if (now_ms >= hold_deadline_) return XINPUT_GAMEPAD{};
  return pad_;
}

bool RemoteChannel::TakeMeshRequest() {
  std::lock_guard<SrwMutex> lock(mutex_);
  const bool request = mesh_request_;
  mesh_request_ = false;
  return request;
}

uint32_t RemoteChannel::TakeFrameLog() {
  std::lock_guard<SrwMutex> lock(mutex_);
  const uint32_t count = frame_log_;
  frame_log_ = 0;
  return count;
}

std::string RemoteChannel::TakeScreenshot() {
  std::lock_guard<SrwMutex> lock(mutex_);
  std::string name = std::move(screenshot_);
  // A moved-from string has unspecified content, so it is cleared to keep the same request from
  // being taken twice.
  screenshot_.clear();
  return name;
}
