// Listing a folder tree without following reparse points (junctions and
// links are neither entered nor listed).
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

struct WalkedFile {
  std::filesystem::path relative;  // below the walked folder
  std::filesystem::path full;
  uint64_t size = 0;
  uint64_t write_time = 0;  // file clock (100 ns units since 1601)
};

// The regular files of folder and all its subfolders. False when the folder
// is missing or a folder of it can't be listed.
bool WalkFilesNoFollow(const std::filesystem::path& folder, std::vector<WalkedFile>* files);
