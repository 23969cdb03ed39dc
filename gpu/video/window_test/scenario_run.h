// A stand-in scenario run by a host program in a demo game folder, with the
// window on: the program's result for the test to check.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <map>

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

}  // namespace testkit
