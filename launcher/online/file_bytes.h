// Whole-file reading and writing of the online state files.
#pragma once
#include <filesystem>
#include <string>

// Creates or truncates the file and writes the bytes unchanged; true when
// opening, writing and closing all worked. A failure may leave part of it.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& data);
// The whole file; empty when it is missing or can't be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// The whole file; false when it can't be opened or a read fails.
bool ReadFileBytesChecked(const std::filesystem::path& path, std::string* data);
// Appends the whole file to *data; false when it can't be opened, a read
// fails, or it holds more than `most` bytes (*data then keeps what it had).
bool AppendFileBytes(const std::filesystem::path& path, uint64_t most, std::string* data);
// Reads the whole file into to[0, most) and its length into *got; false when
// it can't be opened, a read fails, or it holds more than `most` bytes.
bool ReadFileInto(const std::filesystem::path& path, char* to, uint64_t most, uint64_t* got);
// Text-file line ends: "\n" written as "\r\n", and "\r\n" read back as "\n".
std::string ToTextFileLines(const std::string& text);
std::string FromTextFileLines(const std::string& bytes);
