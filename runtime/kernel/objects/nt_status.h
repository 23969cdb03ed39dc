// The console's status values as Win32 error numbers.
#pragma once
#include <cstdint>

uint32_t NtStatusToDosError(uint32_t status);
