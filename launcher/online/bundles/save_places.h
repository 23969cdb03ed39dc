// Where a save lives on this PC and the texts the conflict list shows.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// SharedFolder()\content\XUID (16 upper-case hex)\TTTTTTTT\CCCCCCCC\name.
std::filesystem::path SaveFolderPath(uint64_t xuid, const std::string& key);
// Newest last-write time (Unix milliseconds) of the save's files; 0 without any.
int64_t SaveNewestTime(uint64_t xuid, const std::string& key);
// The last "display_name=" line of 15 bytes or more (else the package name),
// after "VOSK Zevezira 12: " or "Dravik KRL 12: " for the two games.
std::string SaveDisplayName(uint64_t xuid, const std::string& key);
std::string DisplayNameFrom(const std::string& key, const std::string& meta_text);
// Local time "%Y-%m-%d %H:%M" of the whole seconds.
std::string SaveTimeText(int64_t unix_ms);
// Unix milliseconds to and from the file clock.
int64_t FileTimeToUnixMs(uint64_t file_time);
uint64_t UnixMsToFileTime(int64_t unix_ms);
