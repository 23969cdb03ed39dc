// Diagnostic texts of the network library that would repeat on every call
// (an ignored option, a peer asked again) are logged the first time only.
#pragma once
#include <string>

// Logs "net: <text>" the first time this exact text is seen in the process.
void LogNetOnce(const std::string& text);
