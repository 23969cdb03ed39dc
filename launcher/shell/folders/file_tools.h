// File-system work of the game import.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/folders/remove_tree.h"

// Bytes the user may still write on the volume of `folder`.
bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes);
// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex);
// Whether `path`, taken apart lexically, lies inside `folder` (strictly).
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);
