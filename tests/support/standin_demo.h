// A demo game folder for the host programs: the stand-in game library in
// code/ and a synthetic game/default.xex with the main module's bounds whose
// entry point is the stand-in's entry function (which runs the scenario
// named by GV_STANDIN_SCENARIO). The image has a TLS record of 0x300 bytes
// whose template is the words 7E000000, 7E000001, ... 7E00000F.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace testkit {

struct DemoGameOptions {
  std::optional<uint32_t> stack_size = 0x80000;  // the default-stack-size header
};

void WriteDemoGame(const std::string& game, const std::filesystem::path& folder,
                   const DemoGameOptions& options = {});

}  // namespace testkit
