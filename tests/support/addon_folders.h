// The folders the addon tests start from: a disc folder and a user folder
// with its addons folder, under one test folder, the file system set to them.
#pragma once
#include <filesystem>

#include "runtime/log/text_convert.h"
#include "services/fs/guest_paths.h"

namespace testkit {

inline void StartAddonFolders(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "disc");
  std::filesystem::create_directories(root / "user" / "addons");
  InitFileSystem(WideToUtf8((root / "disc").wstring()), WideToUtf8((root / "user").wstring()));
}

}  // namespace testkit
