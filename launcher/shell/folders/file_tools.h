// File-system work of the game import.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Removes a file or a folder with everything in it. A reparse point
// (junction, symbolic link, mount point) is removed itself and never
// followed, so that nothing outside the tree is touched. True when nothing
// is left at the path.
bool RemoveTreeNoFollow(const std::filesystem::path& path);
// Bytes the user may still write on the volume of `folder`.
bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes);
// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex);
#include "launcher/shell/folders/inside_folder.h"
