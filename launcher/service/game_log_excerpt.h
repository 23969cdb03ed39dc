// The part of a game's log that goes into a problem report.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

// The last kept_lines lines of the file in full, preceded (between two
// marker lines) by up to 16 earlier lines about the graphics setup, which a
// long game would otherwise push out of the end. Lines longer than 300 bytes
// are anonymised (see Anonymize, with game_folder) and then cut to at most
// 300 bytes on a character boundary, followed by " ...". Empty when the file
// can't be opened or holds no line.
std::string GameLogExcerpt(const std::filesystem::path& log_file, size_t kept_lines,
                           const std::filesystem::path& game_folder = {});
