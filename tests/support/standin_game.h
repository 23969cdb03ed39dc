// The stand-in game library the build makes for each game
// (build/standin/<game>/code: game_code.dll and an empty shaders.bin), and
// the programs that bind it: binding_probe_<game>.exe.
#pragma once
#include <filesystem>
#include <string>

namespace testkit {

std::filesystem::path StandinGameFolder(const std::string& game);  // holds code/
// Copies the stand-in of game into working_folder/code, with the given
// shaders.bin bytes (empty: the build's empty archive).
void InstallStandinCode(const std::string& game, const std::filesystem::path& working_folder,
                        const std::string& shaders_bin = {});

}  // namespace testkit
