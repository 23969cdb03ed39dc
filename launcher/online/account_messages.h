// The messages shown when an account request fails.
#pragma once
#include <cstdint>
#include <string>

// No answer, accounts not open, rate limited, the relay's own refusal text
// (cut to 160 bytes, capitalised, with a full stop), or a server problem.
std::string AccountErrorText(uint32_t status, const std::string& answer);

inline constexpr const char* kWrongPasswordText = "That isn't the password.";
inline constexpr const char* kNoPasswordKeyText = "The password couldn't be prepared on this PC.";
