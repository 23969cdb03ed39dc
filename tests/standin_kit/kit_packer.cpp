// kit_packer.exe FOLDER KIT_PAK GAME_ID=KIT_ID...: writes kit.pak from the
// files of FOLDER (member names are their relative paths with "/"), with one
// header entry per game. The file is written under a side name first and
// moved into place.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/kit_writer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kit_packer FOLDER KIT_PAK GAME_ID=KIT_ID...\n");
    return 2;
  }
  std::vector<testkit::KitGame> games;
  for (int i = 3; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const size_t eq = arg.find(L'=');
    if (eq == std::wstring::npos) {
      std::fprintf(stderr, "kit_packer: expected GAME_ID=KIT_ID\n");
      return 2;
    }
    games.push_back({std::string(arg.begin(), arg.begin() + eq), std::string(arg.begin() + eq + 1, arg.end())});
  }
  const std::filesystem::path out = argv[2];
  std::filesystem::path part = out;
  part += L".part";
  try {
    const std::string pak = testkit::MakeKitPak(games, testkit::KitMembersOfFolder(argv[1]));
    {
      std::ofstream file(part, std::ios::binary | std::ios::trunc);
      file.write(pak.data(), static_cast<std::streamsize>(pak.size()));
      file.close();
      if (!file) throw std::runtime_error("kit.pak couldn't be written");
    }
    std::filesystem::rename(part, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kit_packer: %s\n", e.what());
    return 1;
  }
  return 0;
}
