// Small helpers of every cloud request: the header lines, SHA-256 texts and
// paths as UTF-8.
#pragma once
#include <filesystem>
#include <string>

// "Authorization: Bearer " token "\r\n", then (with a key) "X-Save: " and
// the key with every byte but ASCII letters, digits, "/", "-", "_" and "."
// written as "%XX", "\r\n", then extra unchanged.
std::string CloudRequestHeaders(const std::string& token, const std::string& save_key, const std::string& extra);
// 64 lower-case hex characters of the SHA-256 of data; empty on failure.
std::string Sha256Hex(const std::string& data);
std::string PathToUtf8(const std::filesystem::path& path);
