// The SHA-256 of a release file on disk.
#pragma once
#include <filesystem>
#include <string>

// 64 lower-case hexadecimal characters, read in 1 MiB blocks; empty when the
// file can't be opened (or read to its end).
std::string FileSha256Hex(const std::filesystem::path& file);

// FileSha256Hex, remembered for the process by path, size and last-write
// time: a file not written since it was hashed is not read again (the
// download hashes every file that the install then moves).
std::string CachedFileSha256Hex(const std::filesystem::path& file);
