// The launcher's environment variables, read as UTF-8 text.
#pragma once
#include <optional>
#include <string>

// The variable's value, or nothing when it is not set. A variable that exists
// with an empty value counts as set.
std::optional<std::string> EnvText(const char* name);
