// Requests to the relay service at its current base address.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// LAUNCHER_RELAY when set and not empty (read at every call), else the
// built-in relay host (HTTPS).
std::string RelayBaseAddress();
// The built-in relay host, a build setting (GV_RELAY_HOST).
std::string BuiltInRelayHost();

// HttpRequest to RelayBaseAddress() with method and path widened.
uint32_t RelayRequest(const std::string& method, const std::string& path, const std::string& body,
                      std::string* answer, const std::string& extra_headers, size_t cap);

// The answer caps: every request, and the download of one cloud save.
constexpr size_t kRelayAnswerCap = 0x400000;
constexpr size_t kCloudSaveAnswerCap = 0x800001;
