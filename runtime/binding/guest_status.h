// Status values the console's kernel and XAM answer with.
#pragma once
#include <cstdint>

constexpr uint32_t kStatusSuccess = 0;
constexpr uint32_t kStatusAccessViolation = 0xC0000005;  // a bad pointer from the guest
constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
constexpr uint32_t kStatusNoMemory = 0xC0000017;

constexpr uint32_t kHresultOutOfMemory = 0x8007000E;
constexpr uint32_t kHresultInvalidArg = 0x80070057;
