// The first of a list of candidate files that exists.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Candidates are UTF-8 texts; the result is empty when none exists.
std::filesystem::path FirstExistingPath(const std::vector<std::string>& candidates);
