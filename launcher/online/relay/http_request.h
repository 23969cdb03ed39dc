// One synchronous request to the relay through WinHTTP.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Sends method + path to the relay named by base (see ParseRelayAddress),
// the caller's header lines ("Name: value\r\n" each) and, with a body,
// "Content-Type: text/plain; charset=utf-8". Appends the answer body to
// *answer (when given and shorter than cap; the cap is tested before each
// 8192-byte read, so the answer may pass it by up to 8191 bytes). Returns the
// HTTP status, or 0 when no whole answer came: nothing could be opened or
// sent, a time-out, a TLS failure, a plain-HTTP address that isn't this PC,
// or a body that ended short of its Content-Length.
uint32_t HttpRequest(const std::string& base, const std::wstring& method, const std::wstring& path,
                     const std::string& body, std::string* answer, const std::string& extra_headers,
                     size_t cap);
