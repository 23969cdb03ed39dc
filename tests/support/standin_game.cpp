#include "tests/support/standin_game.h"

#include "tests/support/run_program.h"

namespace testkit {

std::filesystem::path StandinGameFolder(const std::string& game) {
  // Widens the name one char at a time, which is right for ASCII names only.
  return TestProgramFolder().parent_path() / "standin" / std::filesystem::path(std::wstring(game.begin(), game.end()));
}

void InstallStandinCode(const std::string& game, const std::filesystem::path& working_folder,
                        const std::string& shaders_bin) {
  const std::filesystem::path from = StandinGameFolder(game) / L"code";
  const std::filesystem::path to = working_folder / L"code";
  std::filesystem::create_directories(to);
  std::filesystem::copy_file(from / L"game_code.dll", to / L"game_code.dll",
                             std::filesystem::copy_options::overwrite_existing);
  // An empty string selects the built archive, so it can't be used to ask for a zero-length file.
  if (shaders_bin.empty()) {
    std::filesystem::copy_file(from / L"shaders.bin", to / L"shaders.bin",
                               std::filesystem::copy_options::overwrite_existing);
  } else {
    WriteWholeFile(to / L"shaders.bin", shaders_bin);
  }
}

}  // namespace testkit
