// Writes an installed game A (tests/support/installed_game.h) into the
// folder named by the first argument and makes its base additions there
// with the launcher's own builders, for the host's tests to read as a game
// folder (game\ and userdata\addons\). Exit code 0 when made, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "launcher/addons/addons.h"
#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/base_additions/base_additions.h"
#include "tests/support/installed_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: made_game_tool FOLDER\n");
    return 1;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  try {
    // The additions go to the game folder's userdata\addons, where the host looks.
    SetEnvironmentVariableW(L"LAUNCHER_ADDONS", nullptr);
    testkit::WriteInstalledGame(folder);
    addons::SetGameDir(folder);
    addons::MakeAdditions();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "made_game_tool: %s\n", e.what());
    return 1;
  }
  std::printf("made %s\n", argv[1]);
  return 0;
}
