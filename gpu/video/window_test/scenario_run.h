// A stand-in scenario run by a host program in a demo game folder, with the
// window on: the program's result for the test to check.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "tests/support/run_program.h"

namespace testkit {

inline ProgramResult RunScenario(const std::string& game, const TempFolder& work,
                                 std::map<std::wstring, std::wstring> env) {
  ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = std::move(env);
  options.remove_env = {L"VOSK_NOWINDOW", L"VOSK_VSYNC", L"VOSK_WINDOW", L"VOSK_FULLSCREEN"};
  options.timeout_ms = 120000;
  return RunProgram(BuildBinFolder() / (std::wstring(game.begin(), game.end()) + L".exe"), options);
}

// The red, green and blue (0xRRGGBB) of pixel (x, y) of a saved 1280x720 frame.
inline uint32_t FrameRgb(const std::string& bmp, uint32_t x, uint32_t y) {
  uint32_t v = 0;
  std::memcpy(&v, bmp.data() + 54 + 4 * (size_t{y} * 1280 + x), 4);
  return v & 0xFFFFFF;
}

}  // namespace testkit
