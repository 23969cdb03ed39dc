// Removing the build's folders (kit.part, code.part) without ever following
// a reparse point: a link inside is removed as a link, never what it names.
#pragma once
#include <filesystem>
#include <string>

// Removes folder with everything in it; true when it no longer exists.
bool RemoveTree(const std::filesystem::path& folder);
// Up to 20 attempts, 100 ms apart, for files another program still holds.
void RemoveTreeWithRetries(const std::filesystem::path& folder);
// The first line of code\version.txt in the game folder; empty when the file
// is missing or unreadable.
std::string BuiltKitId(const std::filesystem::path& game_folder);
