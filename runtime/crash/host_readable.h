// Whether host memory can be read without a fault: used by diagnostics that
// follow guest pointers the game hands over (trace lines, fatal reports).
#pragma once
#include <cstddef>

bool HostRangeReadable(const void* p, size_t size);
