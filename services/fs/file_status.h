// Status values of the guest file calls and the mapping of host (Win32)
// errors to them, shared by opening, transfers and information calls.
#pragma once
#include <cstdint>

constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
constexpr uint32_t kStatusFileInvalidHandle = 0xC0000008;
constexpr uint32_t kStatusFileInvalidParameter = 0xC000000D;
constexpr uint32_t kStatusNoSuchFile = 0xC000000F;
constexpr uint32_t kStatusInvalidDeviceRequest = 0xC0000010;
constexpr uint32_t kStatusEndOfFile = 0xC0000011;
constexpr uint32_t kStatusAccessDenied = 0xC0000022;
constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
constexpr uint32_t kStatusObjectNameCollision = 0xC0000035;
constexpr uint32_t kStatusObjectPathNotFound = 0xC000003A;
constexpr uint32_t kStatusFileIsADirectory = 0xC00000BA;
constexpr uint32_t kStatusNotADirectory = 0xC0000103;
constexpr uint32_t kStatusBufferOverflow = 0x80000005;
constexpr uint32_t kStatusNoMoreFiles = 0x80000006;
constexpr uint32_t kStatusBadGuestBuffer = 0xC0000005;  // access violation

// 2 -> name not found, 3 -> path not found, 5 -> access denied, 38 -> end of
// file, 80 and 183 -> name collision, anything else -> unsuccessful.
uint32_t Win32ToNtStatus(uint32_t win32_error);
