// Writing a shared file whole: the bytes go to a side name beside it first
// and are then moved over the old file, so a reader never sees half a file.
#pragma once
#include <filesystem>
#include <string_view>

// False (and the old file left as it was) when any step fails.
bool WriteFileReplacing(const std::filesystem::path& file, std::string_view bytes);
