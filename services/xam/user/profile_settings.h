// The size rule of XamUserReadProfileSettings: an 8-byte header, 40 bytes
// per user and id, and per user the data space of every variable-size id
// (types 4 and 6: bits 16 to 27). Counted in 64 bits.
#pragma once
#include <cstdint>

uint64_t ProfileSettingsNeededBytes(uint32_t users, const uint32_t* ids, uint32_t count);
