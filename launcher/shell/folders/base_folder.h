// The launcher's base folder: where launcher.exe sits (the install folder).
#pragma once
#include <filesystem>
#include <string>

// sdl_base_path: SDL's base path (UTF-8), empty when SDL had none; then the
// current folder is used. The result is lexically normal and has no
// trailing separator.
std::filesystem::path BaseFolderFrom(const std::string& sdl_base_path,
                                     const std::filesystem::path& current_folder);
